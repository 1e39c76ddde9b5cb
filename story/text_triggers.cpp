#include "story/text_triggers.hpp"

#include "story/triggering.hpp"

namespace dread::game {

namespace story {

template <class C>
concept TextTrigger = Trigger<C> && requires(C& c) {
  { c.textObject } -> std::same_as<Ref<GameObject>&>;
};

template <class C>
struct TextRow {
  bool hidesAtStart;  // deactivate textObject before the first frame
  Body body;
  // The end of WaitForSec, in this order:
  bool endHides = false;         // deactivate textObject
  bool endDestroysText = false;  // destroy textObject
  bool endDestroysSelf = false;  // destroy the trigger's own object
  // Each firing stops the running WaitForSec before it starts a new one, so the
  // text is hidden waitTime after the last firing and never between firings.
  bool restartsWait = false;
};

template <TextTrigger C>
void startText(C& self, const TextRow<C>& row) {
  if (row.hidesAtStart) self.textObject->SetActive(false);
}

template <TextTrigger C>
void fireText(C& self, const TextRow<C>& row, Fires how, GameObject& other) {
  if (!fires(how, row.body, other)) return;
  self.textObject->SetActive(true);
  if constexpr (WaitingTrigger<C>) {
    if (row.restartsWait) self.stopAllSequences();
    self.startSequence(self.WaitForSec());
  }
}

template <TextTrigger C>
  requires WaitingTrigger<C>
Sequence textAfterWait(C& self, const TextRow<C>& row) {
  co_await wait(static_cast<double>(self.waitTime));
  if (row.endHides) self.textObject->SetActive(false);
  if (row.endDestroysText) Objects::Destroy(*self.textObject);
  if (row.endDestroysSelf) Objects::Destroy(self.gameObject());
}

template <TextTrigger C>
void describeText(Reflect<C>& r) {
  r.field(DREAD_NAMED(C, textObject).help("the text object shown when the trigger fires"));
  if constexpr (WaitingTrigger<C>) r.field(DREAD_NAMED(C, waitTime).help("seconds the text stays shown before it is hidden"));
}

}  // namespace story

using story::Body;
using story::TextRow;

// The family as a table. How each class fires is the hook it overrides (its
// macro line below): onTriggerEnter fires on entry, onTriggerStay at every
// physics step inside with the use button held.
namespace {
// clang-format off
const TextRow<NoTimeTextTrigger> kNoTimeTextTrigger{.hidesAtStart = true,  .body = Body::Player};
const TextRow<TextTriggerNew1>   kTextTriggerNew1  {.hidesAtStart = true,  .body = Body::Player,
                                                    .endDestroysText = true, .endDestroysSelf = true};
const TextRow<TextTriggerNew2>   kTextTriggerNew2  {.hidesAtStart = true,  .body = Body::Player,
                                                    .endHides = true, .restartsWait = true};
const TextRow<TextTriggerNew3>   kTextTriggerNew3  {.hidesAtStart = false, .body = Body::Player,
                                                    .endHides = true, .endDestroysText = true, .endDestroysSelf = true};
const TextRow<TextTriggerNew3a>  kTextTriggerNew3a {.hidesAtStart = true,  .body = Body::Any,
                                                    .endDestroysText = true, .endDestroysSelf = true};
// clang-format on
}  // namespace

#define TEXT_TRIGGER(Class, hook)                                                                           \
  void Class::start() { story::startText(*this, k##Class); }                                                \
  void Class::hook(GameObject& other) { story::fireText(*this, k##Class, STORY_FIRES(hook), other); }       \
  DREAD_REGISTER(Class) { story::describeText(r); }
#define WAITING_TEXT_TRIGGER(Class, hook) \
  TEXT_TRIGGER(Class, hook)               \
  Sequence Class::WaitForSec() { return story::textAfterWait(*this, k##Class); }

TEXT_TRIGGER(NoTimeTextTrigger, onTriggerEnter)
DREAD_DESCRIBE(NoTimeTextTrigger, "Text trigger: the player entering its volume shows textObject, hidden until then.")
WAITING_TEXT_TRIGGER(TextTriggerNew1, onTriggerEnter)
DREAD_DESCRIBE(TextTriggerNew1, "Text trigger: the player entering shows textObject; waitTime later the text and the trigger go.")
WAITING_TEXT_TRIGGER(TextTriggerNew2, onTriggerStay)
DREAD_DESCRIBE(TextTriggerNew2, "Text trigger: the player holding Use inside shows textObject, hidden again waitTime after the last time.")
WAITING_TEXT_TRIGGER(TextTriggerNew3, onTriggerStay)
DREAD_DESCRIBE(TextTriggerNew3, "Text trigger: the player holding Use inside shows textObject; waitTime later it is hidden and goes with the trigger.")
WAITING_TEXT_TRIGGER(TextTriggerNew3a, onTriggerEnter)
DREAD_DESCRIBE(TextTriggerNew3a, "Text trigger: any body entering shows textObject; waitTime later the text and the trigger go.")

}  // namespace dread::game
