// Scene files: what loads, and the one clear message a broken file gets.
#include <gtest/gtest.h>

#include "platform/backend/PlatformParts.h"
#include "platform/core/Engine.h"
#include "platform/render/TextLabel.h"
#include "tests/support/TempContent.h"

namespace test {
namespace {

// Starts a real engine on scene texts written to a temporary content directory, then checks either
// the loaded objects or the error string that start returns, where an empty string means the scene
// loaded. Holder gives the cases one field for each kind of value they aim JSON at: numbers, a
// flag, references and a list. It has to be registered after the engine is built and before the
// scene starts, since a class name the registry lacks is refused.
class Holder : public eng::Component {
 public:
  float speed = 0;
  std::int32_t count = 0;
  bool flag = false;
  eng::ObjRef target;
  eng::CRef<eng::TextLabel> label;
  std::vector<eng::ObjRef> list;
  // The quoted names are the keys a scene file must use. A key outside this list is an error and
  // is not skipped, as "sped" shows below.
  static void reflect(eng::ClassBuilder<Holder>& c) {
    c.field("speed", &Holder::speed)
        .field("count", &Holder::count)
        .field("flag", &Holder::flag)
        .field("target", &Holder::target)
        .field("label", &Holder::label)
        .field("list", &Holder::list);
  }
};

std::string load(const std::string& json) {
  // Declared before the engine, so it is destroyed after it and the directory outlives everything
  // that reads from it. Each call gets a fresh pair, so no case sees another's files.
  test::TempContent dir;
  dir.scene("s", json);
  eng::Engine engine(dir.config(), eng::platform_parts());
  engine.registry().add<Holder>("Holder");
  return engine.start("s");
}

}  // namespace

TEST(SceneLoader, LoadsValuesAndReferences) {
  test::TempContent dir;
  // H comes before L and refers to it, so references must resolve to objects that appear later in
  // the file. Its list also names H itself.
  dir.scene("s", R"({"objects": [
      {"name": "H", "position": [1, 2], "components": [{"class": "Holder", "speed": 2.5, "count": 3, "flag": true,
        "target": "L", "label": "L", "list": ["L", "H"]}]},
      {"name": "L", "components": [{"class": "TextLabel", "text": "hi"}]}]})");
  eng::Engine engine(dir.config(), eng::platform_parts());
  engine.registry().add<Holder>("Holder");
  ASSERT_EQ(engine.start("s"), "");
  auto* h = engine.scene()->find("H")->get<Holder>();
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->count, 3);
  EXPECT_TRUE(h->flag);
  // The same text "L" gives the object here and that object's TextLabel in label: the type of the
  // field decides which.
  EXPECT_EQ(h->target.get(), engine.scene()->find("L"));
  ASSERT_TRUE(h->label);
  EXPECT_EQ(h->label->text, "hi");
  ASSERT_EQ(h->list.size(), 2u);
  EXPECT_EQ(h->list[1].get(), engine.scene()->find("H"));
  EXPECT_FLOAT_EQ(engine.scene()->find("H")->position().y, 2);
}

TEST(SceneLoader, RefusesBrokenFilesWithOneMessage) {
  struct Case {
    const char* json;
    const char* message_part;
  };
  // Each text breaks one thing. 3000000000 is whole but above 2147483647, the 32-bit maximum;
  // "label": "A" names an object that exists but lacks the component; list entries count from 0,
  // so the 3 after "A" is entry 1.
  const Case cases[] = {
      {R"({"objects": [ {"name": )", "not valid JSON"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
       "object \"A\", class \"Nope\": unknown class"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "sped": 1}]}]})",
       "field \"sped\": unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "speed": "fast"}]}]})",
       "field \"speed\": expected a number"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "count": 1.5}]}]})",
       "field \"count\": expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "count": 3000000000}]}]})", "32-bit"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "target": "Ghost"}]}]})",
       "field \"target\": no object named \"Ghost\""},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "label": "A"}]}]})", "has no TextLabel"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Sprite", "picture": "missing.png"}]}]})",
       "picture \"missing.png\" not found"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Holder", "list": ["A", 3]}]}]})", "entry 1"},
      {R"({"objects": [{"tag": "x"}]})", "has no \"name\""},
      {R"({"objets": []})", "field \"objets\": unknown field"},
  };
  for (const auto& c : cases) {
    const std::string err = load(c.json);
    EXPECT_NE(err.find(c.message_part), std::string::npos) << "got: " << err;
    // The name comes from the "s" that load() gives the scene.
    EXPECT_NE(err.find("s.json"), std::string::npos) << "names the file: " << err;
  }
  EXPECT_NE(load("").find("not valid JSON"), std::string::npos);
}

TEST(SceneLoader, MissingSceneFileIsReported) {
  test::TempContent dir;
  eng::Engine engine(dir.config(), eng::platform_parts());
  // No scene was written to the directory, so opening the file is what fails. The engine also
  // keeps a failure after start has returned.
  EXPECT_NE(engine.start("nowhere").find("cannot open"), std::string::npos);
  EXPECT_FALSE(engine.failure().empty());
}

}  // namespace test
