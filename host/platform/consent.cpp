/*
 * Builds the privacy-consent dialog out of scene objects and reacts to its buttons.
 * ConsentDialog::show creates a canvas with a ConsentDialogView, gives the view both links and the
 * closing callback, and adds the cover, text and buttons beneath it. A button reaches the view
 * through a listener that holds a registered operation, so the names passed to button must match
 * those registered at the end. Close ends the dialog and then runs the callback.
 */
#include "host/platform/consent.hpp"

#include "host/core/event.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/platform/ui.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"

namespace dread {

namespace {

// Creates a child with a RectTransform and leaves the anchors at their defaults; a caller that
// wants it stretched sets them afterwards, as the cover does.
GameObject& panel(Scene& s, GameObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
  GameObject& o = s.createObject(name, parent);
  auto& r = o.add<RectTransform>();
  r.anchoredPosition = at;
  r.sizeDelta = size;
  return o;
}

void label(Scene& s, GameObject& parent, const char* text, int32_t size) {
  GameObject& o = s.createObject("Label", &parent);
  auto& r = o.add<RectTransform>();
  // Anchors at opposite corners with no extra size make the label fill its button.
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
  auto& t = o.add<Text>();
  t.raycastTarget = false;  // the button under it takes the tap
  t.alignment = "MiddleCenter";
  t.fontSize = size;
  t.setText(text);
}

void button(Scene& s, GameObject& root, ConsentDialogView& view, const char* name, const char* text, glm::vec2 at,
            const char* op) {
  GameObject& o = panel(s, &root, name, at, {400, 100});
  o.add<Image>();
  auto& b = o.add<Button>();
  Listener l;
  l.target = &view;
  // The operation is looked up by name when the button is built, so renaming one in the
  // registration means changing the string in show as well.
  l.op = Registry::get().find("ConsentDialogView")->op(op);
  l.text = "ConsentDialog/ConsentDialogView." + std::string(op);
  b.onClick.listeners.push_back(std::move(l));
  label(s, o, text, 32);
}

}  // namespace

void ConsentDialog::show(std::function<void()> onClosed) {
  RunContext& r = RunContext::current();
  Scene* s = r.scene();
  // With no scene there is no dialog, and onClosed is not called.
  if (!s) return;
  GameObject& root = s->createObject("ConsentDialog");
  root.add<Canvas>().sortingOrder = 1000;  // over every canvas of the game
  auto& view = root.add<ConsentDialogView>();
  view.termsOfServiceLink = terms_;
  view.privacyPolicyLink = privacy_;
  // The view keeps the callback until Close, long after show has returned.
  view.onClosed = std::move(onClosed);
  // A cover over the whole screen: taps beside the buttons touch nothing below.
  GameObject& cover = panel(*s, &root, "Cover", {0, 0}, {0, 0});
  cover.get<RectTransform>()->anchorMin = {0, 0};
  cover.get<RectTransform>()->anchorMax = {1, 1};
  cover.add<Image>().color = {0, 0, 0, 0.8f};
  panel(*s, &root, "Panel", {0, 0}, {1500, 760}).add<Image>().color = {0.12f, 0.12f, 0.15f, 1};
  GameObject& message = panel(*s, &root, "Message", {0, 220}, {1400, 200});
  auto& t = message.add<Text>();
  t.color = {1, 1, 1, 1};
  t.alignment = "MiddleCenter";
  t.fontSize = 32;
  t.raycastTarget = false;
  t.setText("We use your data to show you ads.\nPlease read our Terms of Service and Privacy Policy.");
  // The two link buttons stand 500 apart and are 400 wide, which leaves a gap of 100 between them.
  button(*s, root, view, "Terms", "Terms of Service", {-250, 0}, "OpenTermsOfService");
  button(*s, root, view, "Privacy", "Privacy Policy", {250, 0}, "OpenPrivacyPolicy");
  button(*s, root, view, "Close", "Close", {0, -250}, "Close");
  if (r.timeline.enabled())
    r.timeline.emit("consent", root.path(), "dialog shown (terms " + terms_ + ", privacy " + privacy_ + ")",
                    {{"shown", true}, {"termsOfService", terms_}, {"privacyPolicy", privacy_}});
}

// Opening a link leaves the dialog up, so the player can read both texts before closing it.
void ConsentDialogView::OpenTermsOfService() { RunContext::current().openURL(termsOfServiceLink); }
void ConsentDialogView::OpenPrivacyPolicy() { RunContext::current().openURL(privacyPolicyLink); }

// Closing counts once: a second tap in the frame of the first finds the dialog
// still there (it goes at the end of the frame) and does nothing.
void ConsentDialogView::Close() {
  if (closed) return;
  // Set before the callback runs, so that a callback which reaches Close again returns at once.
  closed = true;
  RunContext& r = RunContext::current();
  if (r.timeline.enabled()) r.timeline.emit("consent", gameObject().path(), "dialog closed", {{"closed", true}});
  // Requested ahead of the callback, so the dialog goes even if the callback stops halfway. The
  // object lasts until the end of the frame, which keeps onClosed valid while it runs.
  r.destroy(gameObject());
  if (!onClosed) return;
  // A missing reference in the callback ends only the callback and becomes a warning, with the
  // field's name when there is one. Other exceptions pass through to the caller.
  try {
    onClosed();
  } catch (const MissingReference& m) {
    r.warn(std::string("Missing reference: the consent dialog's closing callback stopped") +
           (m.field ? std::string(" at '") + m.field + "'" : std::string()));
  }
}

DREAD_REGISTER(ConsentDialogView) {
  r.state(DREAD_NAMED(ConsentDialogView, termsOfServiceLink).help("address OpenTermsOfService opens, given by the consent flow"))
      .state(DREAD_NAMED(ConsentDialogView, privacyPolicyLink).help("address OpenPrivacyPolicy opens, given by the consent flow"))
      .state(DREAD_NAMED(ConsentDialogView, closed).help("the dialog has been closed"))
      .op(DREAD_NAMED(ConsentDialogView, OpenTermsOfService))
      .op(DREAD_NAMED(ConsentDialogView, OpenPrivacyPolicy))
      .op(DREAD_NAMED(ConsentDialogView, Close));
}
DREAD_DESCRIBE(ConsentDialogView, "The privacy-consent dialog's buttons: terms, privacy policy and close.")

}  // namespace dread
