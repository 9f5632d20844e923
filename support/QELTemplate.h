// Templates of the documents and print blocks that the bridge builds by joining texts.
//
// A template is written once, in one piece, as the document it makes: every «Name» (the windows-1251
// guillemets around a name) stands for a value, every other character is written as it stands. Values are
// inserted as given (escaping is the caller's) and never searched again, so a value that holds guillemets
// stays as it is. Used by the bridge's document builders; nothing here keeps state.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

using TemplateValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The template with each placeholder replaced by its value. A placeholder without a value raises
// `Exception`: a template and its builder disagree.
std::string FillTemplate(std::string_view Template, TemplateValues Values);
