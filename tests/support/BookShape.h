#pragma once

#include "model/AddressBook.h"

#include <QByteArray>

namespace testsupport {

// The address book's tree written short, "A(a1,a2),B(b1)", so a whole shape fits in one table
// cell.
QByteArray shape(const linkbar::AddressBook& book);

} // namespace testsupport
