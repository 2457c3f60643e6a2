// Watches the sizes of the allocations made through operator new, so a test
// can show that an operation never asks for a large block. The test program
// replaces the global operator new and delete (AllocationWatch.cpp).
#pragma once

#include <cstddef>

void StartWatchingAllocations();
// Answers the largest single allocation since StartWatchingAllocations.
size_t StopWatchingAllocations();

// Makes the non-throwing operator new (and new[]) answer null for requests
// above `bytes`, as when memory runs out; 0 lifts the limit.
void FailNothrowAllocationsAbove(size_t bytes);
// Makes the throwing operator new (and new[]) throw std::bad_alloc for
// requests above `bytes`; 0 lifts the limit.
void FailAllocationsAbove(size_t bytes);
