#!/usr/bin/env bash
# The demo: installs what is missing, builds the Linux target, lays out a host's folder (the library,
# zolvane.ini with a "Merge" of two drivers, the two driver files, the lower driver's parameter file and two
# simulated registers with their scenarios) and runs the demo host there. The demo host loads the library,
# runs a short session and prints what each register received.
#
# The database: the demo starts a private Firebird server of its own with tools/firebird.sh (stopped when the
# demo ends); the demo host attaches to it and hands its connection to the library. When that server does not
# come up, the demo runs database-less ("DravelWithOutDB" = 1). The demo says at its end which it did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash tools/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target Zolvane simfr demohost >/dev/null

demo="$root/build/linux/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp build/linux/bin/zolvane.so build/linux/standins/demohost "$demo/"
cp build/linux/standins/simfr.so "$demo/fr1.so"
cp build/linux/standins/simfr.so "$demo/fr2.so"

fbdir="$root/build/linux/demo-firebird"
withoutdb=1
conf=""
if bash tools/firebird.sh start "$fbdir" >"$root/build/linux/demo-firebird.log" 2>&1; then
  trap 'bash "$root/tools/firebird.sh" stop "$fbdir" >/dev/null 2>&1 || true' EXIT
  withoutdb=0
  conf="$fbdir/connection.conf"
fi

# zolvane.ini is also the library's own ini: the Merge list, the database switch and the log settings.
cat >"$demo/zolvane.ini" <<INI
[Merge]
hall=kassa1.ini
bar=kassa2.ini

[Dravel]
DravelWithOutDB=$withoutdb

[LOG]
Level=10
INI

for n in 1 2; do
  cat >"$demo/kassa$n.ini" <<INI
[Main]
DriverName=fr$n.so
ParamXMLFile=paramxml.xml
OFDWarningDays=5

[userInterface]
showMessage=1
INI
done

cat >"$demo/paramxml.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<xmlConfig>
  <Port>COM3</Port>
  <BaudRate>115200</BaudRate>
  <Name>Касса зала</Name>
</xmlConfig>
XML

# The first register is switched off, so Init goes on to the second.
cat >"$demo/fr1.scenario" <<'SCN'
ZFKInitXML.Result=5
SCN

# Today's local date as a day number (days since 30 December 1899); the oldest unsent document is a week old.
today=$(( $(date -u -d "$(date +%F)" +%s) / 86400 + 25569 ))
cat >"$demo/fr2.scenario" <<SCN
InitXML.Answer=<Answer><Options>DeleteReceipt</Options></Answer>
Status.PaperStatus=0
Status.LastDocNum=1204
Status.LastReceiptNum=1187
Status.SerialNum=0128000000012345
Status.OFDUnsentCount=3
Status.OFDOldestUnsent=$(( today - 7 ))
LogicError.Code=12
LogicError.Utf8Text=Нет бумаги
# The register asks the operator during its start; without a desktop the box counts as closed.
Dialog.1.FuncID=1
Dialog.1.Message=Продолжить работу со сменой?
Dialog.1.Buttons=3
Dialog.2.FuncID=5
Dialog.2.Text=Смена открыта
SCN

cd "$demo"
# The host's client library keeps its own files in the server's folder.
FIREBIRD="$fbdir/client" FIREBIRD_BOOT_BUILD=1 FIREBIRD_LOCK="$fbdir/client/lock" FIREBIRD_TMP="$fbdir/client/tmp" \
  ./demohost "$demo" ${conf:+"$conf"}
echo
if [ "$withoutdb" = 0 ]; then
  echo "== The demo ran with a database (the server of $fbdir). What the library's log says of it:"
  grep -rah -E "CreateDB|SetDBHandle|ReConnectToDB|MakeQuery|GetDocType" "$demo/LOG" || true
else
  echo "== The demo ran without a database (\"DravelWithOutDB\" = 1): the Firebird server did not come up;"
  echo "   see $root/build/linux/demo-firebird.log"
fi
echo
echo "The folder of the demo: $demo (the library's log is in its LOG folder)"
