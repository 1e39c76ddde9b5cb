#pragma once
// The privacy-consent dialog: a terms-of-service link, a privacy-policy link
// and a close button, shown over everything on a canvas of its own in the
// current scene. Opening a link asks the application to open the address
// (recorded, never opened); closing runs the closing callback once and
// removes the dialog. Screen points on the default 1920 × 1080 canvas: terms
// at [710, 540], privacy at [1210, 540], close at [960, 290].
#include <functional>
#include <string>

#include "host/core/behaviour.hpp"

namespace dread {

class ConsentDialog {
 public:
  void setTermsOfServiceLink(std::string url) { terms_ = std::move(url); }
  void setPrivacyPolicyLink(std::string url) { privacy_ = std::move(url); }
  // Builds the dialog's objects, named "ConsentDialog" at the scene root.
  void show(std::function<void()> onClosed);

 private:
  std::string terms_, privacy_;
};

// The dialog's own behaviour, bound to its buttons.
class ConsentDialogView : public Behaviour {
 public:
  void OpenTermsOfService();
  void OpenPrivacyPolicy();
  void Close();

  std::string termsOfServiceLink;
  std::string privacyPolicyLink;
  bool closed = false;
  std::function<void()> onClosed;
};

}  // namespace dread
