#pragma once

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QStringList>

// The small book a side-bar fixture starts with: two categories with one entry each.
namespace testsupport {

// The bytes of its two data files.
inline const QByteArray kSmallTreeFile =
    linkbar::platform::toAnsi(QStringLiteral("常用网站\r\n\t新浪网\r\n邮件\r\n\t张三\r\n"));
inline const QByteArray kSmallAddressFile = linkbar::platform::toAnsi(QStringLiteral(
    "常用网站\r\nhttp://www.sina.com.cn\r\n邮件\r\nmailto:zhangsan@example.com\r\n"));

// The book as loaded and shown, with the Favorites category first.
inline const QStringList kTreeLines{"IE收藏夹", "常用网站", "\t新浪网", "邮件", "\t张三"};
inline const QStringList kAddressLines{"IE收藏夹", "常用网站", "http://www.sina.com.cn", "邮件",
                                       "mailto:zhangsan@example.com"};

} // namespace testsupport
