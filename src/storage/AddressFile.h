#pragma once

#include "model/AddressLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class QIODevice;

namespace linkbar::storage {

// The address file: one record per line of the address list, the line's text and CR LF.

std::vector<QByteArray> readAddressFile(QByteArrayView content);

// The same, as the book keeps them: the lines share the bytes of content instead of copies of
// their own.
// endsAtNul, when given, is set when a NUL byte ended the text before the end of content.
// lineCount, when not negative, is the number of lines LineSplitter::count gave for content.
AddressLines readAddressFileShared(const QByteArray& content, bool* endsAtNul = nullptr,
                                   qsizetype lineCount = -1);

// A CR, LF or NUL inside a line is written as a space, so that the line stays one record.
// False when the device did not take every byte.
bool writeAddressFile(const std::vector<QByteArray>& lines, QIODevice& device);
bool writeAddressFile(const AddressLines& lines, QIODevice& device);
// The bytes writeAddressFile writes for the lines; it writes one line each.
qint64 addressFileSize(const AddressLines& lines);

} // namespace linkbar::storage
