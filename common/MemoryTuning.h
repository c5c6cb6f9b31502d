#pragma once

// Every update of a long journal's analysis or a full track allocates and frees columns of a megabyte
// or more. The C library hands blocks that large straight back to the kernel and asks for them again
// page by page, which costs more than the work on them (a 100,000-row analysis took three times as
// long). Called once at start: the process keeps up to 32 MiB of such blocks for reuse.
void keepLargeBlocksForReuse();
