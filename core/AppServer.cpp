/*
 * Keeps the installed factory in a function-local static, so setFactory() works even when called
 * during another unit's static initialisation.
 */
#include "core/AppServer.h"

namespace btframework {

namespace {
AppServer::Factory& installed() {
    static AppServer::Factory factory;
    return factory;
}
} // namespace

AppServer::~AppServer() = default;

void AppServer::setFactory(Factory factory) { installed() = std::move(factory); }

std::unique_ptr<AppServer> AppServer::make() { return installed() ? installed()() : nullptr; }

} // namespace btframework
