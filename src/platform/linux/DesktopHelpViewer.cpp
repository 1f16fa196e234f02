#include "platform/HelpViewer.h"

namespace linkbar::platform {

void DesktopHelpViewer::showTopic(const QString&, const QString&) {}

} // namespace linkbar::platform
