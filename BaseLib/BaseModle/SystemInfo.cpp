/*
 * Defines the SystemInfo model on BaseModle through BX_DEFINE_MODEL, listing its ten text fields.
 */
#include "BaseLib/BaseModle/SystemInfo.h"

BX_DEFINE_MODEL(SystemInfo, BaseModle, BXF_TEXT(access_model), BXF_TEXT(app_version), BXF_TEXT(carrier),
                BXF_TEXT(device_modle), BXF_TEXT(os_type), BXF_TEXT(os_version), BXF_TEXT(uuid),
                BXF_TEXT(screenwidth), BXF_TEXT(screenheight), BXF_TEXT(app_name))
