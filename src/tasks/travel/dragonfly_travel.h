// Dragonfly coordinate travel: one procedure, driven by a table of its members, that puts a
// character at a fixed spot of a fixed map through the dragonfly panel (select the destination row,
// type the coordinates, confirm). Every family that flies calls it with its member.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

enum class DragonflyMember {
  FlyToSecretChamber,  // territory: royal city "471,469"
  Flag1,               // group actions and the card march: royal city "747,764"
  Flag2,               // royal city "918,892"
  Flag3,               // south suburb "110,109"
  Flag4,               // border "135,187"
  Flag5,               // border "253,107"
  ExchangeTravel,      // bound-silver exchange: royal city "882,474"
  EscortTravel,        // prosperity escort: royal city "792,486"
  PhoenixCity,         // quest line: Phoenix City "395,397"
};

// Returns once the travel was confirmed, or when the slot's stop is requested (the exchange
// travel instead goes on to its confirm step, as the bound-silver exchange expects).
void DragonflyCoordinateTravel(const Slot& s, DragonflyMember member);

// The panel pictures the travel searches, for the catalog.
std::span<const CatalogList> TravelLists();
// Its searches, for the catalog.
std::span<const SearchSpec> TravelSearches();

}  // namespace orvane
