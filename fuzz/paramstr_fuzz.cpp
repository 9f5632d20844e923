// Parameter strings from the host: reading, writing, merging and the escapes, each checked against what
// the format promises (a value set is the value read; an escaped text decodes to itself).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "fuzz/Check.h"
#include "support/QELParamStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string key = in.ConsumeRandomLengthString(24);
  std::string value = in.ConsumeRandomLengthString(64);
  std::string source = in.ConsumeRandomLengthString(256);
  std::string params = in.ConsumeRemainingBytesAsString();

  // Escapes: every text comes back from its escaped form, in each character set.
  ZV_CHECK(UnescapeText(EscapeParamText(value)) == value);
  ZV_CHECK(UnescapeText(EscapeListItem(value)) == value);
  ZV_CHECK(DecodeEscapes(EncodeEscapes(value, kDecodeSpecials, kDecodeLetters), kDecodeSpecials, kDecodeLetters) ==
        value);
  ZV_CHECK(UnescapeText(params).size() <= params.size());

  // Reading whatever the host sent.
  std::string names = ParamNames(params);
  (void)PipeListCount(names);
  std::string k, v;
  for (int32_t i = 1; i <= 64 && GetParamByIndex(params, i, k, v); ++i) {
    // The first pair of a key is the one a reading finds.
    if (!k.empty()) {
      std::string again;
      GetParamNameByIndex(params, i, again);
      ZV_CHECK(again == k);
    }
  }
  // The pairs taken in one pass are those of the listing and the lookup, one key at a time.
  const auto pairs = ParamPairs(params);
  for (size_t i = 0; i < pairs.size() && i < 64; ++i) {
    ZV_CHECK(GetParamByIndex(params, static_cast<int32_t>(i + 1), k, v));
    ZV_CHECK(pairs[i].first == k && pairs[i].second == v);
  }
  if (pairs.size() < 64) ZV_CHECK(!GetParamByIndex(params, static_cast<int32_t>(pairs.size() + 1), k, v));
  // A value cut to a bound as written is the longest beginning of it that stays within the bound.
  const std::string cut = EscapedPrefix(value, key.size());
  ZV_CHECK(value.compare(0, cut.size(), cut) == 0 && EscapeParamText(cut).size() <= key.size());
  ZV_CHECK(cut.size() == value.size() || EscapeParamText(value.substr(0, cut.size() + 1)).size() > key.size());
  (void)GetParamInt(params, key, 7);
  (void)GetParamFloat(params, key, 1.5L);
  (void)GetParamBool(params, key, true);
  (void)ParamStrToFloat(value, 0);
  (void)ParamStrToInt(value, 0);
  (void)ExpandParamTemplate(value, params, '%');

  // Writing: the value set is the value read, and the other keys keep theirs.
  if (!key.empty()) {
    std::string written = params;
    SetParamStr(written, key, value);
    ZV_CHECK(GetParamStr(written, key, "\x01missing") == value);
    ZV_CHECK(CopyWithParam(params, key, value) == written);
    std::string added = params;
    AddParamIfMissing(added, key, value);
    ZV_CHECK(ParamExists(added, key));
  }

  // Merging: every key of the source reads its source value after an overwriting merge, and a keeping merge
  // leaves the destination's own values alone.
  std::string merged = MergeParamsOverwriteCopy(params, source);
  std::string kept = params;
  MergeParamsKeep(kept, source);
  for (int32_t i = 1; i <= 32 && GetParamByIndex(source, i, k, v); ++i) {
    // A key the host sent unescaped (a control character in it) is listed decoded but is looked up escaped,
    // so it is not found by its listed name: nothing to compare then.
    if (k.empty() || !ParamExists(source, k)) continue;
    ZV_CHECK(GetParamStr(merged, k, "\x01missing") == GetParamStr(source, k, "\x02missing"));
    if (ParamExists(params, k)) ZV_CHECK(GetParamStr(kept, k, "\x01missing") == GetParamStr(params, k, "\x02missing"));
  }
  return 0;
}
