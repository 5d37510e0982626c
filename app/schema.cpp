/*
 * Builds a JSON Schema whose component part follows the registry at the moment of the call. One
 * pass over the registered types collects a schema and a name for each creatable one, and both
 * lists then feed the component definition. Objects and components refer to each other by name
 * under definitions, which lets an object hold children of its own kind to any depth.
 */
#include "app/schema.h"

namespace app {

using engine::Json;

namespace {
// Works on its own copy, so the shared vec still has no description when scale uses it.
Json described(Json schema, const char* text) {
  schema["description"] = text;
  return schema;
}
}  // namespace

Json roomSchema() {
  const Json number = {{"type", "number"}};
  const Json vec = {{"type", "array"}, {"items", number}, {"minItems", 2}, {"maxItems", 3}};
  const Json vec2 = {{"type", "array"}, {"items", number}, {"minItems", 2}, {"maxItems", 2}};

  // Explicit arrays stay [] rather than null when no type can be created.
  Json components = Json::array();
  Json typeNames = Json::array();
  for (const engine::TypeInfo* type : engine::Registry::instance().all()) {
    if (!type->create) continue;  // abstract bases cannot be written in a file
    Json s = type->schema();
    // "type" names the component; a field of that name cannot be written in a file.
    s["properties"]["type"] = {{"const", type->name}};
    // Replaces any required list from the type's own schema: a component may leave out its fields
    // but not its type. The mandatory constant type also keeps the oneOf branches apart, since
    // fields alone could fit several.
    s["required"] = Json::array({"type"});
    s["title"] = type->name;
    components.push_back(std::move(s));
    typeNames.push_back(type->name);
  }

  // In the set pattern the path before the colon may be empty, so ":Type.field" passes, but
  // "Child:scale" fails, as scale is neither active, position nor Type.field.
  Json object = {
      {"type", "object"},
      {"description",
       "A scene object: its name, tag, activity, transform or rect, components and children, or "
       "an instance of a prefab with overrides"},
      {"properties",
       {{"name", {{"type", "string"}}},
        {"tag", {{"type", "string"}}},
        {"active", {{"type", "boolean"}}},
        {"position", described(vec, "local position: [x, y] or [x, y, z]")},
        {"rotation",
         {{"description", "degrees about z, or [x, y, z]"}, {"oneOf", Json::array({number, vec})}}},
        {"scale", {{"oneOf", Json::array({number, vec})}}},
        {"size", described(vec2, "rect size in canvas units")},
        {"pivot", described(vec2, "rect pivot, 0..1 from the bottom left")},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/definitions/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}},
        {"prefab",
         {{"type", "string"},
          {"description", "a file in content/prefabs/, e.g. \"ui/star_bar.json\""}}},
        {"set",
         {{"type", "object"},
          {"description",
           "overrides of a prefab instance: \"Child/Path:Type.field\", \":Type.field\", "
           "\"Child/Path:active\" or \"Child/Path:position\""},
          {"propertyNames",
           {{"pattern",
             "^[^:]*:(active|position|[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*)$"}}}}}}},
      {"additionalProperties", false}};

  Json component = {{"type", "object"},
                    {"required", Json::array({"type"})},
                    {"properties", {{"type", {{"enum", typeNames}}}}},
                    {"oneOf", components}};

  // The keys under definitions must match the names in the "#/definitions/" references above.
  return {{"$schema", "http://json-schema.org/draft-07/schema#"},
          {"title", "Sunny Hospital room file"},
          {"type", "object"},
          {"required", Json::array({"objects"})},
          {"properties",
           {{"comment", {{"type", "string"}}},
            {"objects", {{"type", "array"}, {"items", {{"$ref", "#/definitions/object"}}}}}}},
          {"additionalProperties", false},
          {"definitions", {{"object", object}, {"component", component}}}};
}

}  // namespace app
