/*
 * Walks the parsed YAML of a scene and reports names and values that do not fit the registered
 * types, the build manifest or the rest of the scene. checkSceneUses runs one Walk over `objects`,
 * then `templates`, judging each component against its TypeInfo as it is met. Tags can only be
 * settled once the whole scene is seen, so the walk gathers them with the classes that want them,
 * and finish() must follow both passes. Findings go to the caller's lists at their YAML mark, and
 * none stops the walk. checkUnlisted stands apart and compares file names with the manifest.
 */
#include "playtest/scene_uses.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "host/core/event.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"

namespace fs = std::filesystem;

namespace dread {

namespace {

struct Component {
  yaml::Node type;
  yaml::Node fields;  // undefined when the entry names the type alone
  // Null when the registry knows no type of that name; the checks pass over such an entry.
  const TypeInfo* info;
};

// A class that looks for tags, where a scene names it.
struct Search {
  const TypeInfo* type;
  // The component's type node, kept for its mark: finish() runs after the walk and still has to
  // point at the line.
  yaml::Node at;
};

// Whether an operation of `t` receives an animation event of this name and
// argument, by the rules the animator calls it with.
bool receives(const TypeInfo& t, const std::string& call, const std::string& arg) {
  // An argument that is absent, or written as an empty text, can only reach an operation without
  // one.
  if (arg.empty()) return t.op(call, ArgKind::None) != nullptr;
  // A text operation takes any argument, even one that looks like a number, so this comes before
  // the numeric test.
  if (t.op(call, ArgKind::String)) return true;
  char* end = nullptr;
  std::strtof(arg.c_str(), &end);
  // The whole text must be a number: "2.5" leaves `end` on the terminator, "2.5s" leaves it on the
  // s. An empty text would pass this test too, but it has returned above.
  const bool numeric = end && *end == '\0';
  return numeric && (t.op(call, ArgKind::Float) || t.op(call, ArgKind::Int));
}

// Undefined nodes, nulls, lists and maps all give an empty text, which the callers read as "not
// given".
std::string text(const yaml::Node& n) { return n && n.IsScalar() ? n.Scalar() : std::string(); }
bool isList(const yaml::Node& n) { return n && n.IsSequence(); }
// The value of `key` in a map; undefined for anything else.
yaml::Node at(const yaml::Node& map, const char* key) { return map && map.IsMap() ? map[key] : yaml::Node(); }

// Holds references to the content and to both lists of diagnostics, so it must not outlive them.
// The gathered tags belong to one scene: use a new Walk for each file.
class Walk {
 public:
  Walk(std::string file, const Content& content, bool manifest, Diagnostics& errors, Diagnostics& warnings)
      : file_(std::move(file)), content_(content), manifest_(manifest), errors_(errors), warnings_(warnings) {}

  // Goes depth first through the children. A missing or malformed list ends the recursion without
  // a report.
  void objects(const yaml::Node& list) {
    if (!list || !list.IsSequence()) return;
    for (const auto& o : list) {
      if (!o.IsMap()) continue;
      const std::string tag = text(o["tag"]);
      if (!tag.empty()) tags_.insert(tag);
      std::vector<Component> comps;
      if (const yaml::Node cs = o["components"]; cs && cs.IsSequence())
        for (const auto& e : cs) {
          // An entry is a bare type name, or a map whose single key is the type and whose value
          // holds the fields. Other shapes are skipped.
          if (e.IsScalar()) comps.push_back({e, yaml::Node(), Registry::get().find(e.Scalar())});
          else if (e.IsMap() && e.size() == 1)
            for (const auto& kv : e) comps.push_back({kv.first, kv.second, Registry::get().find(kv.first.Scalar())});
        }
      // Tag and component are stored as one string, so finish() can ask whether a single object
      // has both. An Animator under the tag Enemy becomes "Enemy\nAnimator".
      if (!tag.empty())
        for (const Component& c : comps)
          if (c.info) tagged_.insert(tag + "\n" + c.info->name);
      // Runs only after `comps` is complete, because an animation event may be received by a
      // component listed after the Animator.
      for (const Component& c : comps) component(c, comps);
      objects(o["children"]);
    }
  }

  // Checks that need the whole scene: the tags its objects bear.
  void finish() {
    for (const Search& s : needs_)
      for (const auto& need : s.type->taggedNeeds) {
        // The tag on one object and the component on another do not meet the need: the pair must
        // come from the same object.
        if (tagged_.count(need.tag + "\n" + need.component)) continue;
        errors_.push_back(diagAt(file_, s.at.Mark(),
                                 s.type->name + " needs a " + need.component + " on an object tagged '" + need.tag +
                                     "', and this scene has " +
                                     (tags_.count(need.tag) ? "one tagged so without a " + need.component : "no object tagged so")));
      }
    const std::vector<std::string> borne(tags_.begin(), tags_.end());
    for (const Search& s : searches_) {
      const auto& wanted = s.type->searchedTags;
      // One borne tag out of those wanted is enough to keep the search quiet.
      if (std::any_of(wanted.begin(), wanted.end(), [&](const std::string& t) { return tags_.count(t) > 0; })) continue;
      std::string names, hint;
      for (size_t i = 0; i < wanted.size(); ++i) {
        // Joins the names as a sentence: three tags give 'A', 'B' or 'C', two give 'A' or 'B', and
        // one stands alone.
        names += (i == 0 ? "" : i + 1 == wanted.size() ? " or " : ", ") + ("'" + wanted[i] + "'");
        // Only the first wanted tag that resembles a borne one adds a hint.
        if (hint.empty()) hint = didYouMean(wanted[i], borne);
      }
      warnings_.push_back(diagAt(file_, s.at.Mark(),
                                 s.type->name + " looks for objects tagged " + names + ", but no object of this scene bears " +
                                     (wanted.size() == 1 ? "that tag" : "any of them") + hint));
    }
  }

 private:
  void component(const Component& c, const std::vector<Component>& onObject) {
    if (!c.info) return;
    // Unlike needs_, this keeps an entry for each component, so two of the same class are both
    // warned about, each at its own line.
    if (!c.info->searchedTags.empty()) searches_.push_back({c.info, c.type});
    // One report per class and need: the first component that has it.
    if (!c.info->taggedNeeds.empty() && std::none_of(needs_.begin(), needs_.end(), [&](const Search& s) { return s.type == c.info; }))
      needs_.push_back({c.info, c.type});
    // Must come before the return below: a component written as its type alone has no fields, and
    // that is when required ones are missing.
    required(c);
    if (!c.fields || !c.fields.IsMap()) return;
    if (c.info->name == "Animator") clipNames(c.fields);
    for (const auto& kv : c.fields) {
      // Keys that are not fields of the type are passed over here without a report.
      const FieldInfo* f = c.info->fields.find(text(kv.first));
      if (!f) continue;
      const std::string where = c.info->name + "." + f->name;
      if (f->namesScene) scene(kv.second, where);
      if (!f->notes.choices.empty()) choice(*f, kv.second, where);
      if (f->type == typeid(Event) && kv.second.IsSequence())
        for (const auto& l : kv.second) listenerArg(l, where);
      if (c.info->name == "Animator" && f->name == "clips" && kv.second.IsSequence())
        for (const auto& clip : kv.second) clipEvents(clip, onObject);
    }
  }

  // Fields a behaviour always needs, at the component's line: an error, or a
  // warning where only a step of it stops without them.
  void required(const Component& c) {
    for (const FieldInfo& f : c.info->fields.fields) {
      if (!f.settable || !f.notes.required) continue;
      const yaml::Node v = at(c.fields, f.name.c_str());
      // Absent, null and empty text count as not set; an empty list or map counts as set.
      if (v && !v.IsNull() && !(v.IsScalar() && v.Scalar().empty())) continue;
      const std::string help = f.notes.help ? std::string(" (") + f.notes.help + ")" : std::string();
      const std::string m = c.info->name + "." + f.name +
                            (f.notes.requiredWhen ? " is not set" + help + "; it is required when " + f.notes.requiredWhen
                                                  : " is required and is not set" + help);
      (f.notes.requiredWhen ? warnings_ : errors_).push_back(diagAt(file_, c.type.Mark(), m));
    }
  }

  // A text field whose values are a closed set.
  void choice(const FieldInfo& f, const yaml::Node& n, const std::string& where) {
    if (!n.IsScalar()) return;
    const std::string v = n.Scalar();
    std::vector<std::string> names(f.notes.choices.begin(), f.notes.choices.end());
    // The comparison is exact, so a value that differs only in case is refused and left to the
    // hint.
    if (std::find(names.begin(), names.end(), v) != names.end()) return;
    errors_.push_back(diagAt(file_, n.Mark(), where + " is '" + v + "', which is not one of " + joinNames(names) + didYouMean(v, names)));
  }

  void scene(const yaml::Node& n, const std::string& where) {
    const std::string name = text(n);
    // Without a manifest there is nothing to compare with, and an empty name counts as no scene
    // named.
    if (!manifest_ || name.empty() || content_.indexOf(name)) return;
    errors_.push_back(diagAt(file_, n.Mark(),
                             where + " names scene '" + name + "', which the build manifest does not list" + listed() +
                                 didYouMean(name, content_.scenes())));
  }

  // The manifest's scenes, where they are few enough to read in a message.
  std::string listed() const {
    const auto& scenes = content_.scenes();
    return scenes.size() <= 12 ? " (scenes: " + joinNames(scenes) + ")" : std::string();
  }

  // A listener whose operation takes a scene's name as its argument.
  void listenerArg(const yaml::Node& l, const std::string& where) {
    if (!l.IsMap() || !l["arg"]) return;
    const std::string call = text(l["call"]);
    // Cuts the object path off before looking for the dot, so dots in object names do no harm:
    // "Door.1/Loader.Load" leaves "Loader.Load", which splits into type Loader and operation Load.
    const size_t slash = call.rfind('/');
    const std::string rest = slash == std::string::npos ? call : call.substr(slash + 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) return;
    const TypeInfo* t = Registry::get().find(rest.substr(0, dot));
    // Only the form taking a text is looked up, since a scene name can arrive no other way.
    const OpInfo* op = t ? t->op(rest.substr(dot + 1), ArgKind::String) : nullptr;
    if (op && op->argNamesScene) scene(l["arg"], where + " (" + rest + ")");
  }

  // The clips that an animator's bindings, entry and hand-overs name are its own.
  void clipNames(const yaml::Node& fields) {
    std::vector<std::string> clips;
    // The names are collected in a pass of their own because a clip's `next` may name a clip
    // further down the list.
    if (isList(at(fields, "clips")))
      for (const auto& c : at(fields, "clips")) clips.push_back(text(at(c, "name")));
    auto own = [&](const yaml::Node& n, const std::string& what) {
      const std::string name = text(n);
      // An empty name means the binding is not set, which is allowed.
      if (name.empty() || std::find(clips.begin(), clips.end(), name) != clips.end()) return;
      errors_.push_back(diagAt(file_, n.Mark(),
                               "Animator." + what + " names clip '" + name + "', which the animator does not have (clips: " +
                                   joinNames(clips) + ")" + didYouMean(name, clips)));
    };
    own(at(fields, "entry"), "entry");
    if (isList(at(fields, "clips")))
      for (const auto& c : at(fields, "clips")) own(at(c, "next"), "clips.next");
    if (isList(at(fields, "triggers")))
      for (const auto& t : at(fields, "triggers")) own(at(t, "clip"), "triggers.clip");
    if (isList(at(fields, "bools")))
      for (const auto& b : at(fields, "bools")) {
        own(at(b, "onTrue"), "bools.onTrue");
        own(at(b, "onFalse"), "bools.onFalse");
      }
  }

  void clipEvents(const yaml::Node& clip, const std::vector<Component>& onObject) {
    if (!clip.IsMap() || !clip["events"] || !clip["events"].IsSequence()) return;
    for (const auto& e : clip["events"]) {
      if (!e.IsMap()) continue;
      const yaml::Node callNode = e["call"];
      const std::string call = text(callNode), arg = text(e["arg"]);
      if (call.empty()) continue;
      std::vector<std::string> ops;
      bool received = false;
      // One receiver anywhere on the object suffices. The loop still visits the remaining
      // components, gathering their operations without duplicates for the spelling hint.
      for (const Component& c : onObject) {
        if (!c.info) continue;
        received = received || receives(*c.info, call, arg);
        for (const auto& o : c.info->opList())
          if (std::find(ops.begin(), ops.end(), o) == ops.end()) ops.push_back(o);
      }
      if (received) continue;
      errors_.push_back(diagAt(file_, callNode.Mark(),
                               "animation event '" + call + "' of clip '" + text(clip["name"]) +
                                   "' has no receiver: no component of the animator's object has an operation '" + call +
                                   "'" + (arg.empty() ? " without an argument" : " taking '" + arg + "'") +
                                   didYouMean(call, ops)));
    }
  }

  std::string file_;
  const Content& content_;
  // False when the content has no build manifest; scene() then reports nothing.
  bool manifest_;
  Diagnostics& errors_;
  Diagnostics& warnings_;
  // Tags of all objects walked, children and templates included.
  std::set<std::string> tags_;
  std::vector<Search> searches_;
  std::vector<Search> needs_;      // the first component of each class with tagged needs
  std::set<std::string> tagged_;  // "tag\ncomponent" for every tagged object's components
};

}  // namespace

void checkSceneUses(const fs::path& file, const yaml::Node& doc, const Content& content, bool manifest,
                    Diagnostics& errors, Diagnostics& warnings) {
  if (!doc.IsMap()) return;
  Walk walk(file.string(), content, manifest, errors, warnings);
  // Both lists go through the same Walk, so a tag borne only by a template satisfies a search made
  // by an object, and the reverse.
  walk.objects(at(doc, "objects"));
  walk.objects(at(doc, "templates"));
  walk.finish();
}

void checkUnlisted(const Content& content, const std::vector<fs::path>& sceneFiles, Diagnostics& warnings) {
  // The scene name is the file name without folder and extension: "scenes/Level1.yaml" is looked
  // up as "Level1". The position is 0, 0 because the finding concerns the file as a whole.
  for (const auto& f : sceneFiles)
    if (!content.indexOf(f.stem().string()))
      warnings.push_back({f.string(), 0, 0,
                          "scene '" + f.stem().string() +
                              "' is not in the build manifest (build.yaml 'scenes'), so the game can never load it"});
}

}  // namespace dread
