#pragma once
#include "BaseLib/BXModel/BXModel.h"

// A server action: the named endpoint every request goes through.
class BXAction : public BXModel
{
    BX_MODEL(BXAction)
    BX_TEXT(method, setMethod)
    BX_TEXT(rel, setRel)
    BX_TEXT(href, setHref)
    BX_TEXT(params, setParams)
    BX_TEXT(page_title, setPage_title)
    BX_TEXT(text, setText)
    BX_TEXT(url, setUrl)
};
using BXActionPtr = std::shared_ptr<BXAction>;

// The envelope around every answer.
class BXRes : public BXModel
{
    BX_MODEL(BXRes)
    BX_NUMBER(sys_status, setSys_status)
    BX_NUMBER(api_status, setApi_status)
    BX_TEXT(info, setInfo)
    BX_NUMBER(current_time, setCurrent_time)
    BX_ANY(data, setData)
    BX_FLAG(is_validation, setIs_validation)
};
using BXResPtr = std::shared_ptr<BXRes>;

// A picture reference.
class BXPicture : public BXModel
{
    BX_MODEL(BXPicture)
    BX_RECORD(BXAction, action, setAction)
    BX_TEXT(src, setSrc)
    BX_NUMBER(file_id, setFile_id)
    BX_NUMBER(is_selected, setIs_selected)
};
using BXPicturePtr = std::shared_ptr<BXPicture>;

// The launch record kept by the API client for the life of the process.
class BXLunch : public BXModel
{
    BX_MODEL(BXLunch)
    BX_LIST(BXAction, menu, setMenu)
    BX_LIST(BXAction, actions, setActions)
    BX_DICT(ios, setIos)
    BX_RECORD(BXAction, launch, setLaunch)
    BX_RECORD(BXPicture, launch_ads, setLaunch_ads)
};
using BXLunchPtr = std::shared_ptr<BXLunch>;

// An order for the router: the action decides the screen.
class BXMsgRes : public BXModel
{
    BX_MODEL(BXMsgRes)
    BX_RECORD(BXAction, action, setAction)
    BX_NUMBER(base_id, setBase_id)
    BX_ANY(data, setData)
};
using BXMsgResPtr = std::shared_ptr<BXMsgRes>;

// What a share carries.
class BXShare : public BXModel
{
    BX_MODEL(BXShare)
    BX_TEXT(title, setTitle)
    BX_TEXT(desc, setDesc)
    BX_TEXT(url, setUrl)
    BX_TEXT(picUrl, setPicUrl)
};
using BXSharePtr = std::shared_ptr<BXShare>;
