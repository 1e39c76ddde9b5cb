#pragma once
// Level-select buttons: each sits on a menu button and is locked or open by the
// counter of its chapter's next-level button class, decided once before its
// first frame. The counter must have been loaded by a ButtonSettings of that
// chapter created in the same scene; otherwise it is compared as it stands.
#include <cstdint>
#include <string>

#include "host/core/behaviour.hpp"
#include "host/core/handle.hpp"
#include "host/platform/ui.hpp"

namespace dread::game {

namespace level_select {

// Open: the own object's button becomes interactable, then the lock picture hides.
void open(dread::Behaviour& self, dread::Ref<dread::Image>& picture);
// Locked: the button stops being interactable, then the lock picture shows.
void lock(dread::Behaviour& self, dread::Ref<dread::Image>& picture);
// The button on the behaviour's own object.
dread::Button& ownButton(dread::Behaviour& self);

}  // namespace level_select

class LevelManagerUnlocked : public dread::Behaviour {
 public:
  void start() override;
  void Levelunlocked();
  void Levellocked();
  void LevelSelect(std::string scene);

  int32_t Level = 0;
  dread::Ref<dread::Image> Image;
};

class LevelManagerUnlocked1 : public dread::Behaviour {
 public:
  void start() override;
  void Levelunlocked1();
  void Levellocked1();
  void LevelSelect1(std::string scene);

  int32_t LevelNew = 0;
  dread::Ref<dread::Image> Image1;
};

class LevelManagerUnlocked2 : public dread::Behaviour {
 public:
  void start() override;
  void Levelunlocked2();
  void Levellocked2();
  void LevelSelect2(std::string scene);

  int32_t LevelNew2 = 0;
  dread::Ref<dread::Image> Image2;
};

// A level-select button that is always open and has no lock picture.
class LoadZoviMapExplore : public dread::Behaviour {
 public:
  void start() override;
  void Levelunlocked();
  void LevelSelect(std::string scene);
};

}  // namespace dread::game
