# SPDX-License-Identifier: MIT
# GenericTree's pretty-printers for every program gdb debugs: Debian's gdb runs the files of
# /etc/gdb/gdbinit.d at its start, and imports from its data directory's python/, where the
# package puts them (/usr/share/gdb/python/generictree).
try:
    import generictree.printers
except ImportError:
    pass
else:
    generictree.printers.register(None)
