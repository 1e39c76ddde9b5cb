#include "story/jumpscares.hpp"

#include <concepts>
#include <vector>

#include "host/core/family.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/names.hpp"
#include "host/core/registry.hpp"
#include "host/platform/audio.hpp"
#include "host/services.hpp"

namespace dread::game {

namespace story {

// A jumpscare that takes the view: the sound, the player, the scare camera, the picture.
template <class C>
concept ViewTaking = std::derived_from<C, Behaviour> && requires(C& c) {
  { c.JS_Sound } -> std::same_as<Ref<AudioSource>&>;
  { c.JS_Player } -> std::same_as<Ref<GameObject>&>;
  { c.JS_Cam } -> std::same_as<Ref<GameObject>&>;
  { c.JS_Image } -> std::same_as<Ref<GameObject>&>;
  { c.EndJump() } -> std::same_as<Sequence>;
};

template <ViewTaking C>
void scareOn(C& self) {
  if constexpr (requires { self.viewHeld; }) ++self.viewHeld;
  self.JS_Sound->Play();
  self.JS_Cam->SetActive(true);
  self.JS_Player->SetActive(false);
  self.JS_Image->SetActive(true);
}

template <ViewTaking C>
void scareOff(C& self) {
  if constexpr (requires { self.viewHeld; }) --self.viewHeld;
  self.JS_Cam->SetActive(false);
  self.JS_Player->SetActive(true);
  self.JS_Image->SetActive(false);
}

template <class C>
struct Scare {
  Member<C, float> before;  // from the end of the previous scare (or the start)
  Member<C, float> during;
};

template <class C>
struct ScareRow {
  std::vector<Scare<C>> scares;  // in order; their waits in declaration order
  bool destroysSelf = false;     // 0.1 s after the last scare off
};

template <ViewTaking C>
Sequence endJump(C& self, const ScareRow<C>& row) {
  for (const Scare<C>& s : row.scares) {
    co_await wait(self.*s.before.ptr);
    scareOn(self);
    co_await wait(self.*s.during.ptr);
    scareOff(self);
  }
  if (row.destroysSelf) {
    co_await wait(0.1);
    Objects::Destroy(self.gameObject());
  }
}

template <ViewTaking C>
void describeScare(Reflect<C>& r, const ScareRow<C>& row) {
  r.fields(DREAD_NAMED(C, JS_Sound).help("the audio source that plays the scare sound"), DREAD_NAMED(C, JS_Player).help("the player object, switched off while the scare has the view"), DREAD_NAMED(C, JS_Cam).help("the scare camera, switched on while the scare has the view"), DREAD_NAMED(C, JS_Image).help("the scare picture, shown while the scare has the view"));
  for (const Scare<C>& s : row.scares) r.field(s.before).field(s.during);
}

}  // namespace story

using story::ScareRow;

namespace {
using S1 = JumpscareTrigger;
const ScareRow<S1> kJumpscareTrigger{.scares = {{DREAD_NAMED(S1, firstTime).help("seconds after entry when the scare takes the view"), DREAD_NAMED(S1, secondTime).help("seconds after entry when it gives the view back")}}, .destroysSelf = true};
using S2 = JumpscareNew;
const ScareRow<S2> kJumpscareNew{.scares = {{DREAD_NAMED(S2, firstTime).help("seconds from the start when the scare takes the view"), DREAD_NAMED(S2, secondTime).help("seconds from the start when it gives the view back")}}};
using S3 = JumpscareMM;
const ScareRow<S3> kJumpscareMM{.scares = {{DREAD_NAMED(S3, firstIn).help("seconds from the start when the first part takes the view"), DREAD_NAMED(S3, firstOut).help("seconds from the start when the first part gives it back")},
                                           {DREAD_NAMED(S3, secondIn).help("seconds from the start when the second part takes the view"), DREAD_NAMED(S3, secondOut).help("seconds from the start when the second part gives it back")},
                                           {DREAD_NAMED(S3, thirdIn).help("seconds from the start when the third part takes the view"), DREAD_NAMED(S3, thirdOut).help("seconds from the start when the third part gives it back")}}};
}  // namespace

#define VIEW_TAKING_JUMPSCARE(Class)                                              \
  Sequence Class::EndJump() { return story::endJump(*this, k##Class); }          \
  DREAD_REGISTER(Class) { story::describeScare(r, k##Class); }

VIEW_TAKING_JUMPSCARE(JumpscareTrigger)
DREAD_DESCRIBE(JumpscareTrigger, "A jumpscare on the player's entry: takes the view between firstTime and secondTime, then goes.")
VIEW_TAKING_JUMPSCARE(JumpscareNew)
DREAD_DESCRIBE(JumpscareNew, "A jumpscare from the start: takes the view from the player between firstTime and secondTime.")
VIEW_TAKING_JUMPSCARE(JumpscareMM)
DREAD_DESCRIBE(JumpscareMM, "A jumpscare in three parts from the start: each part takes the view from the player between its in and out times.")

// Every entry of the player starts a run, a second one during the first too (scare off
// switches the player back on inside the volume, which the physics reports as a new entry).
void JumpscareTrigger::onTriggerEnter(GameObject& other) {
  if (!other.compareTag(playerTag())) return;
  startSequence(EndJump());
}

// The first run's end destroys the object, which cuts off any later run: one that had the
// view gives it back here, so no path leaves the player switched off.
void JumpscareTrigger::onDestroy() {
  if (viewHeld > 0) {
    viewHeld = 1;
    story::scareOff(*this);
  }
}

void JumpscareNew::start() { startSequence(EndJump()); }
void JumpscareMM::start() { startSequence(EndJump()); }

void JumpScare::onTriggerEnter(GameObject&) { startSequence(JumpScare_CR()); }

Sequence JumpScare::JumpScare_CR() {
  jumpScareOBJ->SetActive(true);
  audioSource->Play();
  co_await wait(2.0);
  jumpScareOBJ->SetActive(false);
  Objects::Destroy(gameObject());
}

DREAD_REGISTER(JumpScare) {
  r.field(DREAD_NAMED(JumpScare, jumpScareOBJ).help("what is shown during the scare")).field(DREAD_NAMED(JumpScare, audioSource).help("plays the scare sound (clip and volume set in the scene)"));
}
DREAD_DESCRIBE(JumpScare, "A jumpscare on entry of any body: shows jumpScareOBJ with its sound for 2 seconds, then goes.")

}  // namespace dread::game
