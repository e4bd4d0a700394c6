// SPDX-License-Identifier: MIT
#pragma once

// Deep copy in constant stack. The obvious copy constructor clones each child from inside
// itself, and each child's Clone() copy-constructs the child, which clones the grandchildren:
// the stack grows with the depth. Here the outermost copy constructor instead walks the
// source's subtree in post-order and calls each node's Clone() itself, children before their
// parents. When a node's Clone() reaches CGenericTree's copy constructor, the clones of that
// node's children are finished already, and it adopts them. So every copy is still made by
// its own class's Clone(), each constructor still runs after the copy of its subtree is
// complete (a node class that numbers its copies in its copy constructor numbers them in
// post-order, as before), and the stack stays flat. The one copy that exists before its
// children are made is the outermost one, whose constructor runs the walk: its children are
// linked into it as each is finished, so that a wide tree's copy passes its nodes once.

#include <cstddef>
#include <typeinfo>

#include "Attributes.h"
#include "Check.h"
#include "NodeStorage.h"
#include "TreeAlgorithms.h"

namespace Types::Detail {

template <class T>
class CTreeCopy {
  using algorithms = CTreeAlgorithms<T>;
  using tree = typename algorithms::tree;
  using stack = typename algorithms::CRootStack;
  using storage = CNodeStorage<T>;

 public:
  // Requires: `copy` is the tree part of a node under construction, without children;
  //   `source` is the tree part of a T.
  // Effects: gives `copy` clones of `source`'s children with their subtrees, in order, each
  //   made by its node's Clone(). Strong guarantee: when a Clone() or an allocation throws,
  //   every clone made for this copy is destroyed and the exception propagates; `source` is
  //   never changed.
  //   The copies go where the copy was asked for (Types::CloneUnique), else where `copy`
  //   itself lives (CNodeStorage::ResourceForCopy).
  // Complexity: O(n) for the n nodes below `source`; constant stack.
  static void CopyChildren(tree& copy, const tree& source) {
    if (algorithms::IsLeaf(source)) {
      return;  // most nodes: nothing to copy, nothing to adopt
    }
    CContext* const context = s_current;
    if (context != nullptr && context->m_expected == &source) {
      context->m_expected = nullptr;  // a second copy of the same source is a copy of its own
      algorithms::AdoptLast(copy, context->m_finished, algorithms::ChildCount(source));
      return;
    }
    CopyWalk(copy, static_cast<const T&>(source));
  }

  // Requires: `offer` was open while `source`'s Clone() made `clone`.
  // Effects: marks the clone as living where it was offered; stops the program, in every
  //   build, when the Clone() made a node of this tree before its copy that took the offer and
  //   lives on: that node has a header no one knows of, and would be freed wrongly.
  static void Adopt(const typename storage::COffer& offer, const T& source, T* clone) noexcept {
    if (clone != nullptr && !offer.Adopt(*clone)) [[unlikely]] {
      constexpr const char* kBroken =
          "Clone() made a node of this tree before its copy (new X(*this) must come first), which took the copy's "
          "place in the resource, for a ";
#if GENERICTREE_RTTI
      FailForClass("Clone", kBroken, typeid(source));
#else
      static_cast<void>(source);
      Fail("Clone", kBroken, "node");
#endif
    }
  }

 private:
  // One copy in progress on this thread. Copies nest when a node class's copy constructor or
  // Clone() copies another tree (a member that is the root of a tree of its own): the inner
  // copy gets a context of its own, and the outer one resumes when it is done.
  struct CContext {
    const tree* m_expected = nullptr;  // the node whose Clone() the walk is in, if not a leaf
    CResourceRef m_resource;           // where the clones go; empty: the heap
    stack m_finished;                  // clones whose parents are not made yet, the last made on top
    tree* m_top = nullptr;             // the copy being given its children; null once it has them all
    CContext* m_outer = nullptr;
  };

  static inline thread_local CContext* s_current = nullptr;

  // Makes `context` this thread's current copy for its lifetime; if it ends before the copy
  // is done (an exception leaving a Clone()), it destroys what the copy made: the clones
  // waiting for their parents, and the children given to the top so far, which leaves the top
  // a leaf again. A guard rather than a catch, so that the library builds without exceptions
  // too.
  class CScope {
   public:
    explicit CScope(CContext& context) noexcept : m_context(context) {
      m_context.m_outer = s_current;
      s_current = &m_context;
    }
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;
    ~CScope() {
      s_current = m_context.m_outer;
      if (m_context.m_top != nullptr) [[unlikely]] {
        algorithms::DestroyChildren(*m_context.m_top);
      }
      algorithms::DestroyAll(m_context.m_finished);  // empty once the copy is done
    }

   private:
    CContext& m_context;
  };

  // Out of line, where the resource is looked up too: the copy constructor, inlined into every
  // Clone(), keeps only the adoption.
  GENERICTREE_NOINLINE static void CopyWalk(tree& copy, const T& source) {
    CContext context;
    context.m_resource = storage::ResourceForCopy(copy, source);
    context.m_top = &copy;
    const CScope scope(context);
    CloneDescendants(source, context);
    context.m_top = nullptr;  // done: the children stay
  }

  // Clones every node below `top`, in post-order, linking the clones of `top`'s children
  // (with their subtrees) into the context's top as each is finished. Into a resource, each
  // Clone() is made under an offer of it; to the heap, with no offer open that its new
  // expression would take (the usual case), under none.
  static void CloneDescendants(const T& top, CContext& context) {
    if (!context.m_resource && storage::NoOpenOffer()) {
      CloneEach(top, context, [](const T& node) { return node.Clone(); });
    } else {
      // One offer for the walk, made anew for each Clone()'s `new X(*this)`.
      typename storage::COffer offer(context.m_resource);
      CloneEach(top, context, [&offer](const T& node) {
        offer.Renew(&node);
        T* const clone = node.Clone();
        Adopt(offer, node, clone);
        return clone;
      });
    }
  }

  template <class TClone>
  static void CloneEach(const T& top, CContext& context, TClone clone) {
    auto cursor = algorithms::CursorAt(&top);
    algorithms::DescendToFirstLeaf(cursor);
    for (; cursor.Node() != &top; algorithms::PostorderStep(cursor, &top)) {
      const T& node = *cursor.Node();
      // A leaf's copy constructor adopts nothing and never asks for the context: it is told
      // nothing (m_expected stays null between the Clone()s).
      const bool leaf = algorithms::IsLeaf(node);
      if (!leaf) {
        context.m_expected = &node;
      }
      T* const made = clone(node);
      CheckClone(node, made);
      if (!leaf && context.m_expected != nullptr) [[unlikely]] {
        // The Clone() made its copy without copying the node's tree part: the copy has no
        // children, as it would have had, and the clones made for it are not wanted.
        context.m_expected = nullptr;
        algorithms::DestroyLast(context.m_finished, algorithms::ChildCount(node));
      }
      // From here on the copy owns the clone (nothing in between throws).
      if (cursor.m_parent == &top) {
        algorithms::Insert(*context.m_top, nullptr, made);
      } else {
        algorithms::PushRoot(context.m_finished, made);
      }
    }
  }

  // A Clone() must return a new root of the source's own class: anything else would be
  // linked into the copy wrongly (a shared prototype would end up in two trees).
  static void CheckClone([[maybe_unused]] const T& source, [[maybe_unused]] const T* clone) noexcept {
#if GENERICTREE_CHECKS && GENERICTREE_RTTI
    if (clone == nullptr) {
      FailForClass("Clone", "returned null, for a ", typeid(source));
    }
    if (typeid(*clone) != typeid(source)) {
      FailForClass("Clone", "returned an object of another class (a class that does not override Clone()?), for a ",
                   typeid(source));
    }
    if (!algorithms::IsRoot(*clone)) {
      FailForClass("Clone", "returned a node that has a parent (a shared prototype?), for a ", typeid(source));
    }
#elif GENERICTREE_CHECKS
    GENERICTREE_CHECK(clone != nullptr, "Clone", "returned null");
    GENERICTREE_CHECK(algorithms::IsRoot(*clone), "Clone", "returned a node that has a parent (a shared prototype?)");
#endif
  }
};

}  // namespace Types::Detail
