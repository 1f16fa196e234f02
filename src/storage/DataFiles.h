#pragma once

#include "model/AddressBook.h"
#include "model/Status.h"

#include <QString>

namespace linkbar::storage {

// The tree file and the address file, in the program's folder.
inline const char kTreeFileName[] = "eadress.ead";
inline const char kAddressFileName[] = "urlmail.ead";

// Reads the tree file into the tree, then the address file into the address list, stopping at
// the first failure ("Cannot open file eadress.ead", "Invalid level (%d) for item "%s"", ...).
// What was read before a failure stays.
Status LoadAddressBook(AddressBook& book, const QString& folder);

// Writes both files. Either both are replaced completely or both keep their old bytes.
Status SaveAddressBook(const AddressBook& book, const QString& folder);

} // namespace linkbar::storage
