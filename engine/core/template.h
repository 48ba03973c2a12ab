#pragma once
// A template is a recipe: a function that builds an object tree and returns its
// top object. Instantiating one builds a new top-level object.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Engine;
class GameObject;

class Template {
 public:
  using Build = std::function<GameObject*(Engine&)>;
  Template() = default;
  Template(std::string name, Build build)
      : impl_(std::make_shared<Impl>(Impl{std::move(name), std::move(build)})) {}

  bool valid() const { return impl_ && impl_->build; }
  explicit operator bool() const { return valid(); }
  const std::string& name() const;
  // Builds the tree without waking it; Engine::instantiate is what game code calls.
  GameObject* build(Engine& e) const;

 private:
  struct Impl {
    std::string name;
    Build build;
  };
  std::shared_ptr<Impl> impl_;
};

}  // namespace eng
