# SPDX-License-Identifier: MIT
"""GenericTree's gdb support: the pretty-printers are in generictree.printers."""
