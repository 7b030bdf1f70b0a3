#include "app/main/applog.h"

namespace app {

Q_LOGGING_CATEGORY(lcApp, "fz.app")

} // namespace app
