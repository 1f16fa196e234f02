// Temporary: replaced as the storage code lands.
#include "storage/Backup.h"
#include "storage/DataFiles.h"

namespace linkbar::storage {
Status LoadAddressBook(AddressBook&, const QString&) { return Status::failure("not yet"); }
Status SaveAddressBook(const AddressBook&, const QString&) { return Status::failure("not yet"); }
Status CopyDataFilesToBackup(const QString&) { return Status::failure("not yet"); }
} // namespace linkbar::storage
