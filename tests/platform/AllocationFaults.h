// AllocationFaults: makes one allocation through the throwing operator new
// fail, as when memory runs out at that point. The test program replaces the
// global operator new and delete (AllocationFaults.cpp). Armed per thread, so
// other threads of the test program allocate as usual.
#pragma once

#include <cstddef>

// The n-th throwing allocation of the calling thread from now (0: the next
// one) throws std::bad_alloc; the others succeed.
void FailAllocationNumber(size_t n);
// Disarms, and answers whether the armed allocation was reached (and failed).
bool StopFailingAllocations();
