// Order creation: before a restaurant order is paid the host has the lower driver register it and gets
// back the order's global id (host command CREATEORDER).
//
// `ZdfkCreateOrder` builds a fiscal document of type "CreateOrder" (a header and an empty receipt holding
// an `Order` element, both under one new GUID), sends it with an answer buffer of its own and reads the
// attribute "GlobalId" of the answer's element "DocumentInfo". It neither tests `Initialized` (the
// dispatcher has) nor touches the last result text or the receipt counters.
#pragma once

#include <string>

class TFiscRegDriver;

// ResultValue: the order's global id; "0" when the answer names no id or holds no document; "" when
// nothing was sent, the lower driver refused (its last error text is then only logged) or the answer is
// not XML. An error of the busy wait, of the lower driver's call or of building the document reaches the
// caller.
void ZdfkCreateOrder(TFiscRegDriver* Driver, const std::string& ParamStr, std::string& ResultValue);
