// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Memory for large listings.
#pragma once

// Once a listing holds many entries (called once a listing): grows the heap
// by a large block at once and asks for huge pages on it, so that holding
// the menu tree costs far fewer page faults. Nothing more where the system
// offers no transparent huge pages.
void prepare_large_heap();
