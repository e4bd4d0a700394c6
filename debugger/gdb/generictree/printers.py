# SPDX-License-Identifier: MIT
"""gdb pretty-printers for GenericTree's nodes.

A node of any class derived from Types::CGenericTree<T> prints as its class (the object's own,
found from its virtual table), its child count, its parent and its children, then its own
members:

    $1 = CGroup with 2 children, a root = {parent = 0x0, children = {[0] CCircle =
      0x55555556aeb0, [1] CGroup = 0x55555556af20}, <CLabel> = {m_label = "scene"}, m_layer = 0}

Everything is read from the inferior's memory and its debug information (the links of
tree/detail/TreeLinks.h): no code of the program runs, so it works on a core file too.

Loading: `source .../generictree/printers.py` registers the printers for every program;
`import generictree.printers` and `generictree.printers.register(objfile)` for one objfile.
"""

import gdb

_TREE = "Types::CGenericTree<"
_LINKS = "Types::Detail::CTreeLinks<"
# m_childCount: the count in the low 30 bits; the top two say where the node's storage is.
_COUNT_MASK = (1 << 30) - 1

_tree_bases = {}  # class tag -> its Types::CGenericTree<T> base type, or None


def _tree_base(type_):
    """The Types::CGenericTree<T> base of a class type, or None."""
    tag = type_.tag
    if tag is None:
        return None
    if tag not in _tree_bases:
        found = None
        if tag.startswith(_TREE):
            found = type_
        else:
            for field in type_.fields():
                if field.is_base_class:
                    found = _tree_base(field.type.strip_typedefs())
                    if found is not None:
                        break
        _tree_bases[tag] = found
    return _tree_bases[tag]


def _template_type(type_, prefix):
    """T of a type named prefix + T + '>'."""
    try:
        return type_.template_argument(0)
    except (RuntimeError, gdb.error):
        return gdb.lookup_type(type_.tag[len(prefix):-1])


def _links_type(tree):
    for field in tree.fields():
        if field.is_base_class and field.type.strip_typedefs().tag.startswith(_LINKS):
            return field.type.strip_typedefs()
    raise gdb.error("no links in " + str(tree))


def _whole(pointer):
    """A pointer to a node as a pointer to the class the node really is."""
    try:
        return pointer.cast(pointer.dynamic_type)
    except gdb.error:
        return pointer


def _node_at(links, node_type):
    """The node whose links `links` (a CTreeLinks<T>* value) point at, as its own class; None for null."""
    if int(links) == 0:
        return None
    return _whole(links.cast(node_type.pointer()))


def _count(links):
    return int(links["m_childCount"]) & _COUNT_MASK


def _members(value, skip):
    """The fields of a class value but the tree part (skip) and virtual-table pointers; the
    fields of base classes that derive from the tree part, in their place."""
    for field in value.type.strip_typedefs().fields():
        if field.artificial or (field.name or "").startswith("_vptr"):
            continue
        if field.is_base_class:
            base = field.type.strip_typedefs()
            if base.tag == skip.tag:
                continue
            if _tree_base(base) is not None:
                yield from _members(value.cast(base), skip)
                continue
            yield "<%s>" % base.tag, value.cast(base)
            continue
        yield field.name, value[field]


def _class_of(value):
    type_ = value.type.strip_typedefs()
    if type_.code == gdb.TYPE_CODE_PTR:
        type_ = type_.target().strip_typedefs()
    return type_.tag or str(type_)


class NodePrinter:
    """A node: its class, its child count and its parent's class, then its parent, its
    children and its own members."""

    def __init__(self, value, tree):
        self.tree = tree
        self.node_type = _template_type(tree, _TREE)
        try:
            value = value.cast(value.dynamic_type)
        except gdb.error:
            pass
        self.value = value
        self.links = value.cast(_links_type(tree))

    def to_string(self):
        try:
            count = _count(self.links)
            parent = _node_at(self.links["m_parent"], self.node_type)
        except gdb.MemoryError:
            return "%s <unreadable>" % _class_of(self.value)
        children = "no children" if count == 0 else "1 child" if count == 1 else "%d children" % count
        place = "a root" if parent is None else "under a " + _class_of(parent)
        return "%s with %s, %s" % (_class_of(self.value), children, place)

    def children(self):
        parent = _node_at(self.links["m_parent"], self.node_type)
        yield "parent", parent if parent is not None else self.links["m_parent"]
        yield "children", self.links
        yield from _members(self.value, self.tree)


class LinksPrinter:
    """A node's links as the list of its children, each a pointer to its own class and named
    by its place and that class."""

    def __init__(self, value):
        self.links = value
        self.node_type = _template_type(value.type.strip_typedefs(), _LINKS)

    def to_string(self):
        return "{}" if _count(self.links) == 0 else None

    def children(self):
        count = _count(self.links)
        child = self.links["m_firstChild"]
        index = 0
        while int(child) != 0 and index < count:
            node = _node_at(child, self.node_type)
            yield "[%d] %s" % (index, _class_of(node)), node
            child = child.dereference()["m_nextSibling"]
            index += 1


def lookup(value):
    type_ = value.type.strip_typedefs()
    if type_.code == gdb.TYPE_CODE_STRUCT:
        if type_.tag is not None and type_.tag.startswith(_LINKS):
            return LinksPrinter(value)
        tree = _tree_base(type_)
        if tree is not None:
            return NodePrinter(value, tree)
    return None


def register(objfile=None):
    """Adds the printers to `objfile`, or to every program when it is None; once."""
    printers = gdb.pretty_printers if objfile is None else objfile.pretty_printers
    if lookup not in printers:
        printers.append(lookup)


if __name__ == "__main__":
    register(None)
