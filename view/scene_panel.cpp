/*
 * Draws the Dear ImGui windows that show a running scene: its object tree, the selected object's
 * details and the tail of the timeline. Inspector::draw runs once per frame inside an ImGui frame;
 * it walks the roots through tree, then hands the selected object to details. A change acts on the
 * live object at once and is also recorded in edits_, which save writes to the scene files. The
 * selection is kept as a reference together with its path and scene, so that it can be found again
 * after the scene is replaced.
 */
#include "view/scene_panel.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <glm/gtc/quaternion.hpp>

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/codec.hpp"
#include "host/core/scene.hpp"
#include "host/runtime.hpp"

namespace dread::view {

// Draws one object's row, then calls itself for the children of an open node. The object's address
// is the ImGui ID, so siblings with the same name keep separate checkboxes and open states.
void Inspector::tree(GameObject& o) {
  ImGui::PushID(&o);
  bool active = o.activeSelf();
  if (ImGui::Checkbox("##active", &active)) {
    o.SetActive(active);
    edits_.objectKey(o, "active", active ? "true" : "false");
  }
  ImGui::SameLine();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  // Push and pop both depend on activeInHierarchy, so nothing between them may change it. The
  // checkbox has already acted by now.
  if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const bool open = ImGui::TreeNodeEx(o.name().c_str(), flags);
  if (!o.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow opens or closes the node without selecting it.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selected_ = Ref<GameObject>(&o);
    selectedPath_ = o.path();
    selectedIn_ = o.scene();
    // The editing key holds only type and field names, so without this a half-typed value would
    // reopen on the newly selected object.
    editing_.clear();
  }
  if (open) {
    for (auto& c : o.children()) tree(*c);
    ImGui::TreePop();
  }
  ImGui::PopID();
}

namespace {
// The field's line of help, and when it must be set, under the mouse.
void fieldTooltip(const FieldInfo& f) {
  // Tests the item drawn last, so the call must directly follow the widget it explains.
  if (!ImGui::IsItemHovered()) return;
  std::string tip = f.notes.help ? f.notes.help : "";
  if (f.notes.required)
    tip += std::string(tip.empty() ? "" : "\n") + "required" + (f.notes.requiredWhen ? std::string(" when ") + f.notes.requiredWhen : "");
  // Passing the text through "%s" keeps a percent sign in the help from being read as a format.
  if (!tip.empty()) ImGui::SetTooltip("%s", tip.c_str());
}
}  // namespace

// Shows the transform and then each component's fields, reading values afresh from the object
// every frame.
void Inspector::details(Runtime& rt, GameObject& o) {
  ImGui::Text("%s", o.path().c_str());
  ImGui::Text("tag %s, layer %d", o.tag().c_str(), o.layer());
  glm::vec3 p = o.localPosition(), s = o.localScale();
  // The angles are derived from the quaternion each frame, with y between -90 and 90 degrees, so
  // one rotation can read back as a different set of angles than was entered.
  glm::vec3 e = glm::degrees(glm::eulerAngles(o.localRotation()));
  if (ImGui::DragFloat3("position", &p.x, 0.05f)) {
    o.setLocalPosition(p);
    edits_.objectKey(o, "position", sceneVector(&p.x, 3));
  }
  if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) {
    o.setLocalRotation(glm::quat(glm::radians(e)));
    edits_.objectKey(o, "rotation", sceneVector(&e.x, 3, 2));
  }
  if (ImGui::DragFloat3("scale", &s.x, 0.01f)) {
    o.setLocalScale(s);
    edits_.objectKey(o, "scale", sceneVector(&s.x, 3));
  }
  for (auto& c : o.components()) {
    Behaviour& b = *c;
    const TypeInfo& type = Registry::get().forObject(b);
    ImGui::PushID(&b);
    if (ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      bool enabled = b.enabled();
      // The checkbox changes only the local copy. The behaviour itself is changed through
      // setField, which needs a scene.
      if (ImGui::Checkbox("enabled", &enabled) && rt.scene()) {
        std::string ignored;
        edits_.setField(*rt.scene(), rt.content.assets(), b, "enabled", enabled ? "true" : "false", ignored);
      }
      void* self = type.self(b);
      for (const FieldInfo& f : type.fields.fields) {
        const std::string key = type.name + "/" + f.name;
        std::string shown = sceneText(fieldJson(f, self));
        if (!f.settable) {
          ImGui::TextDisabled("%s = %s", f.name.c_str(), shown.c_str());
          fieldTooltip(f);
          continue;
        }
        // A field not being edited is a clickable line; the one whose key matches editing_ falls
        // through to the text box below.
        if (editing_ != key) {
          // A required reference left empty shows in red: the behaviour stops where it needs it.
          const bool missing = f.notes.required && shown == "null";
          if (missing) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.3f, 0.25f, 1));
          // A click on a value edits it as a scene file would write it.
          const bool clicked = ImGui::Selectable((f.name + " = " + shown + (missing ? "  (required)" : "")).c_str());
          // Popped before the tooltip, which would otherwise be drawn in red as well.
          if (missing) ImGui::PopStyleColor();
          fieldTooltip(f);
          if (clicked) {
            editing_ = key;
            text_ = shown;
            error_.clear();
          }
          continue;
        }
        // Gives the keyboard to the text box that follows, on every frame while the field is being
        // edited.
        ImGui::SetKeyboardFocusHere();
        // True only on Enter, so half-typed text is never applied. If setField refuses the value,
        // the box stays open with the text and the error beneath it.
        if (ImGui::InputText(f.name.c_str(), &text_, ImGuiInputTextFlags_EnterReturnsTrue) && rt.scene()) {
          // Read as the scene file reads it, and kept to be saved back on request.
          if (edits_.setField(*rt.scene(), rt.content.assets(), b, f.name, text_, error_)) editing_.clear();
        }
        if (!error_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", error_.c_str());
      }
    }
    ImGui::PopID();
  }
}

// Writes the pending edits and returns the line the panel shows, such as "saved 2 edits to" and
// the file names. Failures begin with "not saved", which draw looks for.
std::string Inspector::save(Runtime& rt) {
  if (edits_.empty()) return "no edits to save";
  // Counted before saving, so the message does not depend on what edits_ holds afterwards.
  const size_t n = edits_.size();
  Diagnostics diags;
  std::vector<std::filesystem::path> written;
  const bool ok = edits_.save(rt.content, diags, &written);
  // The running scene's own file changed: it shows what was saved already.
  if (rt.scene())
    for (const auto& f : written)
      if (rt.scene()->buildIndex() >= 0 && f == rt.content.sceneFile(rt.scene()->buildIndex())) wrote_ = true;
  if (!ok) return diags.empty() ? "not saved" : "not saved: " + diags.front().format();
  std::string files;
  for (const auto& f : written) files += (files.empty() ? "" : ", ") + f.filename().string();
  return "saved " + std::to_string(n) + " edit" + (n == 1 ? "" : "s") + " to " + files;
}

// Draws everything for one frame and passes the user's choices back through state. The tail may be
// null, which leaves out the timeline window.
void Inspector::draw(Runtime& rt, InspectorState& state, const TimelineTail* tail) {
  if (!state.visible) return;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(360, 560), ImGuiCond_FirstUseEver);
  // Begin returns false while the window is collapsed, but End is still required, so it stands
  // outside the block.
  if (ImGui::Begin("Scene (F1 hides)")) {
    ImGui::Text("%s  frame %lld  t %.2f s  game %.2f s  scale %.2f", rt.scene() ? rt.scene()->name().c_str() : "-",
                static_cast<long long>(rt.time.frame), rt.time.unscaledTime, rt.time.time, rt.time.timeScale);
    ImGui::Checkbox("pause", &state.paused);
    ImGui::SameLine();
    if (ImGui::Button("step")) state.stepOnce = true;
    ImGui::SameLine();
    ImGui::Checkbox("volumes (F2)", &state.volumes);
    ImGui::SliderFloat("speed", &state.speed, 0.1f, 4.0f, "%.2f x");
    if (!edits_.empty()) {
      const std::string label =
          "save " + std::to_string(edits_.size()) + " edit" + (edits_.size() == 1 ? "" : "s") + " to the scene file (Ctrl+S)";
      if (ImGui::Button(label.c_str())) state.save = true;
      ImGui::SameLine();
      if (ImGui::Button("forget")) edits_.clear();
    }
    // The button above and a request set by the caller share this flag. It is cleared first, so
    // one request saves once.
    if (state.save) {
      state.save = false;
      saved_ = save(rt);
    }
    // A success message disappears as soon as there is a new edit, while a failure stays visible
    // beside the edits still waiting.
    if (!saved_.empty() && (edits_.empty() || saved_.rfind("not saved", 0) == 0)) ImGui::TextWrapped("%s", saved_.c_str());
    ImGui::Separator();
    if (Scene* s = rt.scene())
      for (auto& r : s->roots()) tree(*r);
  }
  ImGui::End();
  // Runs only when the selected object is gone and the scene differs from the one last searched.
  // Recording the scene before the lookup keeps a path that no longer exists from being searched
  // every frame.
  if (!selected_.get() && rt.scene() && rt.scene() != selectedIn_ && !selectedPath_.empty()) {
    // The scene was read again (or changed): the same path is selected in it, once.
    selectedIn_ = rt.scene();
    selected_ = Ref<GameObject>(rt.scene()->find(selectedPath_));
  }
  if (GameObject* o = selected_.get()) {
    ImGui::SetNextWindowPos(ImVec2(376, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 560), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector")) details(rt, *o);
    ImGui::End();
  }
  if (tail) {
    ImGui::SetNextWindowPos(ImVec2(8, 576), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(788, 200), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Timeline")) {
      for (auto& l : tail->lines) ImGui::TextUnformatted(l.c_str());
      // Follows new lines only if the view is already at the bottom, so scrolling up to read is
      // not undone.
      if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::End();
  }
}

}  // namespace dread::view
