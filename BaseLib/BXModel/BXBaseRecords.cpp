/*
 * Defines the field lists of the shared server records declared in the header; each list names the
 * same fields as the declaration, with the same kind and, for records and lists, the same record
 * type.
 */
#include "BaseLib/BXModel/BXBaseRecords.h"

// BXPicture and BXLunch refer to BXAction, and BXLunch also to BXPicture, through the record and
// list kinds.
BX_DEFINE_MODEL(BXAction, BXModel, BXF_TEXT(method), BXF_TEXT(rel), BXF_TEXT(href), BXF_TEXT(params),
                BXF_TEXT(page_title), BXF_TEXT(text), BXF_TEXT(url))

BX_DEFINE_MODEL(BXRes, BXModel, BXF_NUMBER(sys_status), BXF_NUMBER(api_status), BXF_TEXT(info),
                BXF_NUMBER(current_time), BXF_ANY(data), BXF_FLAG(is_validation))

BX_DEFINE_MODEL(BXPicture, BXModel, BXF_RECORD(action, BXAction), BXF_TEXT(src), BXF_NUMBER(file_id),
                BXF_NUMBER(is_selected))

BX_DEFINE_MODEL(BXLunch, BXModel, BXF_LIST(menu, BXAction), BXF_LIST(actions, BXAction), BXF_DICT(ios),
                BXF_RECORD(launch, BXAction), BXF_RECORD(launch_ads, BXPicture))

BX_DEFINE_MODEL(BXMsgRes, BXModel, BXF_RECORD(action, BXAction), BXF_NUMBER(base_id), BXF_ANY(data))

BX_DEFINE_MODEL(BXShare, BXModel, BXF_TEXT(title), BXF_TEXT(desc), BXF_TEXT(url), BXF_TEXT(picUrl))
