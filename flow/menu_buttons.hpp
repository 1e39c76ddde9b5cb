#pragma once
// One-purpose menu buttons (back, next slide, next level with a loading
// picture, quit) and two resets that act once when their scene starts.
#include <string>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"

namespace dread::game {

class BackButton : public dread::Behaviour {
 public:
  void BackButtonMenu();
  std::string nextLevel;
};

class NextSlideButton : public dread::Behaviour {
 public:
  void ButtonNextSlide();
  dread::Ref<dread::GameObject> slideImage, slide2Image, nextSlideLevel, oldSlideLevel;
};

class SlideButton : public dread::Behaviour {
 public:
  void ButtonNextLevel();
  void ButtonMenu();
  std::string nextLevel;
  dread::Ref<dread::GameObject> slideImage, loadingImage;
};

class PlayAnim : public dread::Behaviour {
 public:
  void start() override;
};

class mouseUnlock : public dread::Behaviour {  // NOLINT: the class keeps the name the scenes use
 public:
  void start() override;
};

class ApplicationManager : public dread::Behaviour {
 public:
  void Quit();
};

}  // namespace dread::game
