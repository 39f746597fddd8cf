// One template list or dictionary word list a routine searches with, as the families expose them to
// the catalog (src/catalog/) that gathers them for the tools and the simulated client.
#pragma once

namespace orvane {

struct CatalogList {
  const char* family;  // who uses it: "common", "login", "territory" …
  const char* name;    // the list's name in the code
  const char* list;    // as passed to the component
  bool words;          // dictionary words rather than template pictures
};

}  // namespace orvane
