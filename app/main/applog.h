#pragma once

#include <QLoggingCategory>

namespace app {

// The windows' failures that are not passed on ("fz.app").
Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace app
