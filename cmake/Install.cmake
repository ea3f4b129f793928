# Installation: a self-contained program folder plus the desktop integration files.
