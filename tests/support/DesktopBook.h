#pragma once

#include "platform/TextCodec.h"

#include <QByteArray>

// The book the tests of the desktop's keys and searches start with: names that pinyin tells
// apart. "bd" spells the whole of 百度, the start of 宝岛眼镜 and the middle of 一百度, which
// come first in the book; "cq" spells 重庆 (chong qing) and the start of 重庆旅游.
namespace testsupport {

inline const QByteArray kDesktopTreeFile = linkbar::platform::toAnsi(
    QStringLiteral("常用网站\r\n\t新浪网\r\n\t一百度\r\n\t宝岛眼镜\r\n\t百度\r\n"
                   "城市\r\n\t重庆\r\n\t重庆旅游\r\n"));
inline const QByteArray kDesktopAddressFile = linkbar::platform::toAnsi(
    QStringLiteral("常用网站\r\nhttp://www.sina.com.cn\r\nhttp://yi.example.com/\r\n"
                   "http://bd.example.com/\r\nhttp://www.baidu.com/\r\n"
                   "城市\r\nhttp://www.cq.gov.cn/\r\nhttp://travel.example.com/cq\r\n"));

// What the desktop's opener notes, a line each, when the side bar opens 一百度 or 新浪网.
inline const QByteArray kOpenedYi = "http://yi.example.com/\n";
inline const QByteArray kOpenedSina = "http://www.sina.com.cn\n";

} // namespace testsupport
