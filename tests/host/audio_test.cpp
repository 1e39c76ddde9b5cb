// Audio sources and one-shot clips: what counts as playing and for how long,
// and a one-shot at a position that outlives the object that started it.
#include <gtest/gtest.h>
#include "host/core/codec.hpp"

#include <string>
#include <vector>

#include "host/platform/audio.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

// Sources take the address of these clips, so the clips belong to the harness and last for the
// whole test.
struct Harness : test::World {
  AudioClip door, pickup;
  std::vector<std::string> sounds;

  // Makes the scene but doesn't start it. Each test adds its objects first and then calls start
  // itself.
  Harness() : test::World(test::frameTime(0.1)) {
    newScene("audio");
    door.name = "door";
    door.length = 1.0f;
    pickup.name = "pickup";
    pickup.length = 0.5f;
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "sound") sounds.push_back(e.subject + " " + e.detail);
    });
  }
};

TEST(AudioSource, PlaysForItsClipsLengthInUnscaledTime) {
  Harness h;
  GameObject& o = h.scene->createObject("Radio");
  AudioSource& s = o.add<AudioSource>();
  s.clip = &h.door;
  h.start();
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  h.frames(5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5f, 1e-4);
  Time::setTimeScale(0.0f);  // sound goes on while the game is paused
  // Ten frames in all are the clip's 1.0 s. The last five ran with a time scale of 0 and still
  // count.
  h.frames(5);
  EXPECT_FALSE(s.isPlaying()) << "over after the clip's length";
  s.Play();
  s.PlayOneShot(&h.pickup);
  // After 0.7 s the 0.5 s one-shot is over, and the source still plays because of its 1.0 s clip.
  h.frames(7);
  EXPECT_TRUE(s.isPlaying());
  s.Stop();
  EXPECT_FALSE(s.isPlaying()) << "stop ends everything the source plays";
  s.pitch = 2.0f;
  s.Play();
  // At pitch 2 the 1.0 s clip lasts 0.5 s, so 0.6 s is past its end.
  h.frames(6);
  EXPECT_FALSE(s.isPlaying()) << "twice the speed, half the time";
  s.loop = true;
  s.Play();
  h.frames(50);
  EXPECT_TRUE(s.isPlaying()) << "a looping clip plays until it is stopped";
  // A null clip is ignored here without a throw or a journal line, unlike in PlayClipAtPoint.
  s.PlayOneShot(nullptr);
  // A clip that runs out leaves no line. The one stop comes from the call to Stop, and it names
  // the source's own clip and not the one-shot.
  EXPECT_EQ(h.sounds, (std::vector<std::string>{"Radio plays door volume 1", "Radio plays door volume 1",
                                                "Radio plays once pickup volume 1", "Radio stops door volume 1",
                                                "Radio plays door volume 1", "Radio plays door volume 1"}));
}

TEST(AudioSource, PlaysOnActivationWhenAskedAndFallsSilentWhenSwitchedOff) {
  Harness h;
  GameObject& music = h.scene->createObject("LevelMusic");
  AudioSource& s = music.add<AudioSource>();
  s.clip = &h.door;
  s.loop = true;
  s.playOnAwake = true;
  h.start();
  EXPECT_TRUE(s.isPlaying());
  music.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  music.SetActive(true);
  EXPECT_TRUE(s.isPlaying()) << "plays again from the start when switched back on";
  // Looked up by name as a scenario would do it. The field can be read but not set, since it
  // reports what the source is doing.
  const FieldInfo* f = s.type().fields.find("isPlaying");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fieldJson(*f, &s), nlohmann::json(true)) << "readable by scenario checks";
  EXPECT_FALSE(f->settable);
}

TEST(PlayClipAtPoint, AOneShotOutlivesTheObjectThatStartedItAndThenGoes) {
  Harness h;
  GameObject& item = h.scene->createObject("Fuse");
  item.setPosition({3, 1, -2});
  h.start();
  PlayClipAtPoint(&h.door, item.position(), 0.75f);
  // The item is destroyed right after it starts the sound, as a picked-up object would be. The
  // sound survives because it plays on an object of its own.
  h.rt.destroy(item);
  h.frames(1);
  EXPECT_EQ(h.scene->find("Fuse"), nullptr) << "the item is gone";
  GameObject* shot = h.scene->find("One shot audio");
  ASSERT_NE(shot, nullptr);
  AudioSource* src = shot->get<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->isPlaying()) << "the sound keeps playing after the item's object is gone";
  EXPECT_FLOAT_EQ(src->volume, 0.75f);
  EXPECT_EQ(shot->position(), glm::vec3(3, 1, -2));
  h.frames(8);
  EXPECT_NE(h.scene->find("One shot audio"), nullptr) << "still playing at 0.9 s";
  // Brings the total to 11 frames or 1.1 s, past the clip's 1.0 s.
  h.frames(2);
  EXPECT_EQ(h.scene->find("One shot audio"), nullptr) << "the temporary source goes when the clip ends";
  EXPECT_THROW(PlayClipAtPoint(nullptr, {0, 0, 0}), MissingReference) << "no clip: the calling step stops";
  EXPECT_EQ(h.scene->find("One shot audio"), nullptr) << "no clip, no source";
  // The journal names this sound by its position, where a source on an object is named by the
  // object.
  EXPECT_EQ(h.sounds.front(), "[3, 1, -2] plays at door volume 0.75");
}

}  // namespace
