// SPDX-License-Identifier: MIT
// A small scene for the debugger tests (check-gdb): nodes of three classes, whose base has a
// class before its tree part, so that a cast from a node's links to the node moves the
// address. gdb stops in Look() and prints what it is given. Where the standard library has
// memory resources, two nodes live in them, so that the top bits of their child counts are set.

#include <memory>

#include "tree/GenericTree.h"
#if __has_include(<memory_resource>)
#include <memory_resource>

#include "tree/NodeArena.h"
#include "tree/Resource.h"
#endif

struct CLabel {
  int m_id = 0;
};

struct CShape : CLabel, Types::CGenericTree<CShape> {
  explicit CShape(int id) : CLabel{id} {}
  CShape(const CShape&) = default;
  virtual ~CShape() = default;
  CShape* Clone() const override { return new CShape(*this); }
};

struct CCircle : CShape {
  explicit CCircle(int id) : CShape(id) {}
  CShape* Clone() const override { return new CCircle(*this); }
  double m_radius = 1.5;
};

struct CGroup : CShape {
  using CShape::CShape;
  CShape* Clone() const override { return new CGroup(*this); }
  int m_layer = 0;
};

[[gnu::noinline]] void Look(CShape& scene, CShape& group, CShape& circle, CShape* inArena, CShape* inResource) {
  asm volatile("" : : "g"(&scene), "g"(&group), "g"(&circle), "g"(inArena), "g"(inResource) : "memory");
}

int main() {
  CGroup scene(1);
  scene.EmplaceChild<CCircle>(2).m_radius = 3;
  CGroup& group = scene.EmplaceChild<CGroup>(3);
  group.m_layer = 2;
  group.EmplaceChild<CCircle>(4);
  group.EmplaceChild<CShape>(5);
#if __has_include(<memory_resource>)
  Types::CNodeArena arena;
  std::pmr::monotonic_buffer_resource resource;
  const auto inArena = Types::MakeNode<CGroup>(arena, 6);
  inArena->EmplaceChild<CCircle>(7);
  const auto inResource = Types::MakeNode<CGroup>(resource, 8);
  inResource->EmplaceChild<CCircle>(9);
  Look(scene, group, *scene.GetFirstChild(), inArena.get(), inResource.get());
#else
  Look(scene, group, *scene.GetFirstChild(), nullptr, nullptr);
#endif
}
