#!/usr/bin/env bash
# The demo: installs what is missing, builds the Linux target, lays out a host's folder (the library,
# zolvane.ini with a "Merge" of two drivers, the two driver files, the lower driver's parameter file and two
# simulated registers with their scenarios) and runs the demo host there without a database. The demo host
# loads the library, runs a short session and prints what each register received.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash tools/setup.sh
cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake >/dev/null
cmake --build build/linux -j "$(nproc)" --target Zolvane simfr demohost >/dev/null

demo="$root/build/linux/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp build/linux/bin/zolvane.so build/linux/standins/demohost "$demo/"
cp build/linux/standins/simfr.so "$demo/fr1.so"
cp build/linux/standins/simfr.so "$demo/fr2.so"

# zolvane.ini is also the library's own ini: the Merge list, database-less mode and the log settings.
cat >"$demo/zolvane.ini" <<'INI'
[Merge]
hall=kassa1.ini
bar=kassa2.ini

[Dravel]
DravelWithOutDB=1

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
./demohost "$demo"
echo
echo "The folder of the demo: $demo (the library's log is in its LOG folder)"
