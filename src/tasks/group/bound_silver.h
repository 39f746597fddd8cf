// The bound-silver exchange: fly to the royal city, find the welfare character, exchange wages for
// bound silver (quantity 500), confirm and close every window. Run by the group family and by the
// brotherhood selector's "换绑银".
#pragma once

#include "automation/slot.h"

namespace orvane {

// Returns when the exchange is done or on the slot's stop request.
void BoundSilverExchange(const Slot& s);

}  // namespace orvane
