// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <typeinfo>

#include "Check.h"

namespace Types::Detail {

// Answers "does this node cast dynamically to TU*?" for a walk over a class without classof
// (Kind.h). The answer is the same for every node of one dynamic class (each node being one
// T subobject), so the memo keeps it for the last few classes met, by their type_info, and a
// walk pays one dynamic cast per class instead of one per node. A class whose type_info
// appears at two addresses merely takes two slots.
template <class TU>
class CMatchMemo {
 public:
  // Requires: `node` is not null.
  template <class TNode>
  bool Matches(TNode* node) {
#if !GENERICTREE_RTTI
    static_cast<void>(node);
    return false;  // a walk that needs the memo does not build without RTTI (CheckKindTest)
#else
    const std::type_info* type = &typeid(*node);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      if (m_types[slot] == type) {
        return m_matches[slot];
      }
    }
    const bool match = dynamic_cast<TU*>(node) != nullptr;
    m_types[m_next] = type;
    m_matches[m_next] = match;
    m_next = (m_next + 1) % kSlots;
    return match;
#endif
  }

 private:
  static constexpr std::size_t kSlots = 4;

  std::array<const std::type_info*, kSlots> m_types{};  // null: an empty slot
  std::array<bool, kSlots> m_matches{};
  std::size_t m_next = 0;  // the slot to fill next, round robin
};

}  // namespace Types::Detail
