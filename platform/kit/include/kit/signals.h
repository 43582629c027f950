// The connection type of the window's key and mouse signals (Boost.Signals2), for the files that
// connect to them and keep or end a connection.
#pragma once

#include <boost/signals2/connection.hpp>

#include "kit/app.h"
