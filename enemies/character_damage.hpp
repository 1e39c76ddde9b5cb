#pragma once
// An enemy's (or any damageable character's) hit points, provocation and death:
// a plain death that swaps the character for a prepared corpse, or a ragdoll
// death in which its own limb bodies go limp and are thrown by the hit. After
// death the body dissolves, a carried weapon falls as a pickup, and the
// player's kill may slow time.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"
#include "host/core/behaviour.hpp"
#include "host/core/event.hpp"
#include "host/core/registry.hpp"
#include "host/core/sequence.hpp"
#include "host/fps/body_remover.hpp"
#include "host/fps/damage.hpp"
#include "host/fps/enemy_ai.hpp"
#include "host/platform/audio.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"

namespace dread::game {

class CharacterDamage : public dread::Behaviour, public dread::Damageable {
 public:
  void onEnable() override;
  void update() override;

  void ApplyDamage(const Hit& hit) override;
  void Die();
  void RagDollDie(Rigidbody* hitBody, float bodyForce);
  dread::Sequence ApplyForce(dread::Ref<Rigidbody> body);
  void CopyTransformsRecurse(GameObject& src, GameObject& dst);
  dread::Sequence dissolve();
  void resetDissolveMaterial();

  dread::Event onDie;
  dread::Event onKilledByPlayer;
  dread::Ref<AI> AIComponent;
  dread::Ref<RemoveBody> RemoveBodyComponent;
  float hitPoints = 100.0f;
  float initialHitPoints = 0.0f;
  float attackForce = 2.75f;
  dread::Prefab gunItem;
  dread::Ref<GameObject> gunObj;
  dread::Ref<GameObject> gunInst;
  glm::vec3 gunItemRotation{0.0f, 180.0f, 180.0f};
  std::vector<dread::Ref<Rigidbody>> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  dread::Prefab deadReplacement;
  dread::Ref<GameObject> dead;
  const AudioClip* dieSound = nullptr;
  bool notParent = false;
  bool removeBody = false;
  float bodyStayTime = 15.0f;
  float gunStayTime = -1.0f;
  float sloMoDeathChance = 0.0f;
  bool sloMoBackstab = true;
  float sloMoDeathTime = 0.9f;
  float sloMoBackstabTime = 0.9f;
  glm::vec3 attackerPos2{0.0f};
  glm::vec3 attackDir2{0.0f};
  dread::Ref<GameObject> myTransform;
  bool explosionCheck = false;
  int32_t raymask = 1 << 13;
  std::vector<dread::Ref<SkinnedMeshRenderer>> meshes;
  Material* dissolveMaterial = nullptr;
  const Shader* dissolveShader = nullptr;
  const Texture2D* normalMap = nullptr;
  const Texture2D* dissolveMap = nullptr;
  glm::vec4 dissolveColor{0.0f, 0.0f, 0.0f, 1.0f};
  float dissolveDelay = 0.0f;

  // A ragdoll death has given its limbs to physics. Kept apart from
  // `ragdollState`, so that a death before the first living frame (which never
  // set `ragdollState`) is handed over as well.
  bool ragdollHandedOver = false;

 private:
  void playDieSound();
  void unregister();
  // The remover's rule at death: on with `bodyStayTime` when `removeBody`, else off.
  void applyRemoverRule();
  void ignorePlayerCapsule(Collider& c);
  void handOverToPhysics();
  void dropWeapon();
  void pushCorpse(GameObject& corpse);
};

}  // namespace dread::game
