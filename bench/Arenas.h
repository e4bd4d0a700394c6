// SPDX-License-Identifier: MIT
#pragma once

// The library with its nodes in memory resources, as users make one tree after another:
// - arena: a Types::CNodeArena, reset between trees (its blocks kept, warm);
// - monotonic: a std::pmr::monotonic_buffer_resource made anew for every tree, default-
//   constructed, as the standard's arena is used per document (its blocks mapped fresh and
//   unmapped at its end);
// - heap: the library on the heap, each tree freed before the next is made;
// - pool: a std::pmr::unsynchronized_pool_resource on memory reserved and touched before the
//   timing, every tree kept, as the heap's are in the library's own jobs.
// The rounds contenders (the first three) give what a round leaves back between the timed
// operations (FinishTree, FinishCopy); each job's process has resources of its own. The
// pointer tree has rounds of its own too, in the arena and on the heap: the floor of a build.

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>
#include <utility>

#include "bench/BenchNodes.h"
#include "bench/LibraryOf.h"
#include "bench/PointerTree.h"
#include "tree/CloneUnique.h"
#include "tree/NodeArena.h"
#include "tree/Resource.h"

// Makes the pool's memory, `bytes` of it reserved and touched; RunJob calls it before the
// timing, for the pool's jobs (0: none).
void ReservePool(std::size_t bytes);
std::pmr::memory_resource& BenchPool();

// The arenas of a job: one for the trees it builds and one for their copies.
Types::CNodeArena& TreeArena();
Types::CNodeArena& CopyArena();

// The monotonic resources of a job, made anew by Renew (the last one released first).
std::pmr::monotonic_buffer_resource& TreeMonotonic();
std::pmr::monotonic_buffer_resource& CopyMonotonic();
void RenewTreeMonotonic();
void RenewCopyMonotonic();

namespace {

template <class TResource>
using CResourceOf = TResource& (*)();

// Every third node is a CBenchNode1, every third a CBenchNode2, as MakeBenchNode makes them.
template <class TResource, CResourceOf<TResource> kResource>
CBenchNode* MakeBenchNodeIn(std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return Types::MakeNode<CBenchNode1>(kResource(), payload).release();
    case 2: return Types::MakeNode<CBenchNode2>(kResource(), payload).release();
    default: return Types::MakeNode<CBenchNode>(kResource(), payload).release();
  }
}

// The three classes in runs of 4096 nodes of one class, instead of in turn: the destructors'
// indirect calls then go where the processor predicts.
template <class TResource, CResourceOf<TResource> kResource>
CBenchNode* MakeBenchNodeInRuns(std::size_t index) {
  return MakeBenchNodeIn<TResource, kResource>(index / 4096);
}

template <class TResource, CResourceOf<TResource> kResource>
std::unique_ptr<CBenchNode> CloneIn(const CBenchNode& root) {
  return Types::CloneUnique(root, &kResource());
}

// A tree of the job's TreeArena (or CopyArena) seen only as a std::pmr::memory_resource:
// a node of it then goes back through the resource's deallocate one by one, as a node of any
// other resource does, which the arena ignores.
inline std::pmr::memory_resource& TreeArenaAsAResource() { return TreeArena(); }
inline std::pmr::memory_resource& CopyArenaAsAResource() { return CopyArena(); }

// TContender's trees in rounds: kRecycleTrees gives the memory of the last tree back for the
// next.
template <class TContender, void (*kRecycleTrees)()>
struct CTreeRounds : TContender {
  using tree = typename TContender::tree;

  static void FinishTree(tree&& done) {
    done.reset();
    kRecycleTrees();
  }
};

// TTreeRounds (trees in rounds) copied by kCopy, kRecycleCopies giving the memory of the last
// copy back for the next.
template <class TTreeRounds, auto kCopy, void (*kRecycleCopies)()>
struct CCopyRounds : TTreeRounds {
  using tree = typename TTreeRounds::tree;

  static tree Copy(const typename TTreeRounds::node& root) { return kCopy(root); }
  static void FinishCopy(tree&& done) {
    done.reset();
    kRecycleCopies();
  }
};

// A rounds contender: trees of the library made by kMake, copied by kCopy; kRecycleTrees and
// kRecycleCopies give the memory of the last tree, or copy, back for the next.
template <CBenchNode* (*kMake)(std::size_t), auto kCopy, void (*kRecycleTrees)(), void (*kRecycleCopies)()>
struct CRounds : CCopyRounds<CTreeRounds<CLibraryOf<CBenchNode, kMake>, kRecycleTrees>, kCopy, kRecycleCopies> {
  using tree = std::unique_ptr<CBenchNode>;

  static void AbandonTree(tree&& done) {
    Types::Abandon(std::move(done));
    kRecycleTrees();
  }
};

inline void ResetTreeArena() { TreeArena().Reset(); }
inline void ResetCopyArena() { CopyArena().Reset(); }
inline void Nothing() {}
inline std::unique_ptr<CBenchNode> CloneOnHeap(const CBenchNode& root) { return std::unique_ptr<CBenchNode>(root.Clone()); }

// The pointer tree in the same rounds, the floor of a build and a copy in either memory: on
// the heap, each tree (or copy) destroyed before the next; and in the job's TreeArena (its
// copies in CopyArena), each node placed there by the arena's allocate (the same bump as a
// node of the library's) and the arena reset between trees, each aligned as new aligns the
// library's nodes, so that both take the same lines. Its nodes own nothing, so dropping them
// with the arena's memory is sound.
inline void* PointerNodeStorage(Types::CNodeArena& arena) {
  return arena.allocate(sizeof(CPointerNode), __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

template <class U>
CPointerNode* PlacePointerNode(int payload) {
  return ::new (PointerNodeStorage(TreeArena())) U(payload);
}

inline CPointerNode* ClonePointerNodeInArena(const CPointerNode& node) { return node.CloneAt(PointerNodeStorage(CopyArena())); }

inline CPointerNode* MakePointerNodeInArena(std::size_t index) {
  const int payload = static_cast<int>(index);
  switch (index % 3) {
    case 1: return PlacePointerNode<CPointerNode1>(payload);
    case 2: return PlacePointerNode<CPointerNode2>(payload);
    default: return PlacePointerNode<CPointerNode>(payload);
  }
}

struct CDropPointerTree {
  void operator()(CPointerNode*) const noexcept {}
};
using CPointerArenaTree = std::unique_ptr<CPointerNode, CDropPointerTree>;

}  // namespace

using CArena = CRounds<MakeBenchNodeIn<Types::CNodeArena, TreeArena>, CloneIn<Types::CNodeArena, CopyArena>,
                       ResetTreeArena, ResetCopyArena>;
using CArenaInRuns = CRounds<MakeBenchNodeInRuns<Types::CNodeArena, TreeArena>,
                             CloneIn<Types::CNodeArena, CopyArena>, ResetTreeArena, ResetCopyArena>;
using CArenaAsAResource =
    CRounds<MakeBenchNodeIn<std::pmr::memory_resource, TreeArenaAsAResource>,
            CloneIn<std::pmr::memory_resource, CopyArenaAsAResource>, ResetTreeArena, ResetCopyArena>;
using CMonotonic = CRounds<MakeBenchNodeIn<std::pmr::monotonic_buffer_resource, TreeMonotonic>,
                           CloneIn<std::pmr::monotonic_buffer_resource, CopyMonotonic>, RenewTreeMonotonic,
                           RenewCopyMonotonic>;
using CHeap = CRounds<MakeBenchNode, CloneOnHeap, Nothing, Nothing>;
using CPool =
    CCopiedBy<CLibraryOf<CBenchNode, MakeBenchNodeIn<std::pmr::memory_resource, BenchPool>>,
              CloneIn<std::pmr::memory_resource, BenchPool>>;
using CPointerHeap = CCopyRounds<CTreeRounds<CPointerOf<MakePointerNode>, Nothing>, CopySubtree<>, Nothing>;
using CPointerArena =
    CCopyRounds<CTreeRounds<CPointerOf<MakePointerNodeInArena, CPointerArenaTree>, ResetTreeArena>,
                       CopySubtree<ClonePointerNodeInArena, CPointerArenaTree>, ResetCopyArena>;
