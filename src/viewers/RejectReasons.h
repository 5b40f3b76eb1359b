#pragma once
// The reject reasons shown for a reject record: its Unassigned2 holds "+++" and the reason
// bit mask as decimal digits in characters 4 to 7.

#include <string>

namespace upfold {

// "Error: " and the names of the mask's bits from the highest down, joined by "," ("Error:
// emp,case" for 17); empty for the mask 0. Bit 2 (a payment to a dummy case) reads
// "pymt to Dummy case". Bits above 4096, which the import never writes, read "unknown N"
// (N the value of those bits), first, since they are the highest; characters that are no
// number read "Error: unreadable reasons 'text'".
std::string RejectReasonsText(const std::string& unassigned2);

}  // namespace upfold
