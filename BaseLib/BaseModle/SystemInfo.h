#pragma once
#include "BaseLib/BaseModle/BaseModle.h"

// The device record sent as "DEVICE_INFO" when a request token is asked for. Every value is text.
class SystemInfo : public BaseModle
{
    BX_MODEL(SystemInfo)
    BX_TEXT(access_model, setAccess_model)
    BX_TEXT(app_version, setApp_version)
    BX_TEXT(carrier, setCarrier)
    BX_TEXT(device_modle, setDevice_modle)
    BX_TEXT(os_type, setOs_type)
    BX_TEXT(os_version, setOs_version)
    BX_TEXT(uuid, setUuid)
    BX_TEXT(screenwidth, setScreenwidth)
    BX_TEXT(screenheight, setScreenheight)
    BX_TEXT(app_name, setApp_name)
};
using SystemInfoPtr = std::shared_ptr<SystemInfo>;
