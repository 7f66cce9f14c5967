// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Memory for large listings.
#pragma once

// Once a listing holds many entries: grows the heap by a large block at once
// and asks for huge pages on it, so that holding the menu tree costs far
// fewer page faults. Does nothing after the first call, and nothing more
// where the system offers no transparent huge pages.
void prepare_large_heap();
