// The wizards and the selection dialog are not built yet: they end at once
// with nothing chosen.
#include "session.h"

namespace zumo {

int DataSourceSession::RunConnectionWizard(std::string& alias, std::string& source) {
    Connect();
    alias.clear();
    source.clear();
    return 0;
}

int DataSourceSession::RunAliasWizard(std::string& alias, std::string& source) {
    Connect();
    alias.clear();
    source.clear();
    return 0;
}

int DataSourceSession::RunDataSourceSelection(std::string& source) {
    Connect();
    source.clear();
    return 0;
}

}  // namespace zumo
