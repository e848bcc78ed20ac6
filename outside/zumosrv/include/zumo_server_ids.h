// The ProgIDs and interface identifiers of the data-source server's six
// objects, as its callers name them, and the class identifiers it registers.
#pragma once
#include <windows.h>

namespace zumo {

struct ServerObjectId {
    const char* progId;
    const char* iid;    // interface identifier, registry form
    const char* clsid;  // class identifier this server registers for the ProgID
};

enum ServerObject { kDSServer, kDSAlias, kDSTabCol, kDSFilter, kDSOutput, kDSInput, kServerObjectCount };

inline const ServerObjectId kServerObjects[kServerObjectCount] = {
    {"Zumo.DSServer", "{2258A385-3CF8-43D0-A44F-E9A9399A9B3C}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1001}"},
    {"Zumo.DSAlias", "{95C8D5FB-20DB-4BC1-8841-3BBEB51558F5}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1002}"},
    {"Zumo.DSTabCol", "{CF915F78-E902-4CFF-B5E9-B7E7CB8FD56B}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1003}"},
    {"Zumo.DSFilter", "{D7781607-0648-4D34-97E9-559A813D5343}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1004}"},
    {"Zumo.DSOutput", "{B73BC9A9-DF29-4DC4-9887-D47D4B78D549}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1005}"},
    {"Zumo.DSInput", "{55E89971-1C55-4FA5-B20E-AB6BB64E25AD}", "{6A1F3B20-71C4-4E0B-9D52-0C8E5A7B1006}"},
};

// The alias database the server keeps in its working folder.
inline constexpr const char* kAliasDatabaseFile = "Zumo.MDB";

}  // namespace zumo
