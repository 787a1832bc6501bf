#!/usr/bin/env bash
# Writes the seed corpora of the text harnesses into fuzz/corpus/<target>/
# (checked in; run again after changing this script). The picture seeds are
# tiny pictures written by the engine's own encoders and the workbook seeds the
# built-in forms' workbooks (build/default/assets/forms/*.base64, decoded); both
# are kept as they are.
#
# Model inputs start with a byte that picks the model, in the registry's
# lookup order: 0 RIRO103VU, 1 OVKQ106BT, 2 OVKQ105DLBT, 3 OVKQ104BT,
# 4 VORI107RE, 5 OVKQ102RBT, 6 RAZI108ZA, 7 OVKQ110BT, 8 DEDA111ZO,
# 9 OVKQ113BT, 10 OVKQ112BT, 11 OVKQ101RBT, 12 DUVA108DAV, 13 OVKQ109BT.
set -euo pipefail
cd "$(dirname "$0")"

# seed TARGET NAME BYTES... : one file from printf-escaped pieces.
seed() {
  local target=$1 name=$2
  shift 2
  mkdir -p "corpus/$target"
  printf '%b' "$@" > "corpus/$target/$name"
}
byte() { printf '\\x%02x' "$1"; }

# Reading lines of each model: a START, readings, an END.
declare -A LINES=(
  [0]='RIRO103VU,START\nRIRO103VU,500V,12.5,MOhm\nRIRO103VU,1000V,>2099,MOhm\nRIRO103VU,125V,0.25,GOhm\nRIRO103VU,END'
  [1]='OVKQ106BT,START\nOVKQ106BT,12.34,Ohm\nOVKQ106BT,1.234,kOhm\nOVKQ106BT,VOLT,12.3,V,AC\nOVKQ106BT,VOLT,- OL.,V,DC-\nOVKQ106BT,>2000,Ohm\nOVKQ106BT,END'
  [2]='OVKQ105DLBT,START,VOLT\nOVKQ105DLBT,200Ohm,12.34,Ohm,OFF\nOVKQ105DLBT,2000Ohm,1.234,kOhm\nOVKQ105DLBT,20Ohm,>20.00,Ohm\nOVKQ105DLBT,VOLT,4.5,V,DC+,ON\nOVKQ105DLBT,200Ohm,-R-,Ohm\nOVKQ105DLBT,END,ON'
  [3]='OVKQ104BT,START\nOVKQ104BT,500V,01,02,12.5,MOhm\nOVKQ104BT,VOLT,01,02,12.6,V,DC-\nOVKQ104BT,CONT,01,03,<0.01,Ohm\nOVKQ104BT,1000V,02,01,>4000,MOhm,1:00,250,MOhm,1.25,2.50,OK\nOVKQ104BT,END'
  [4]='VORI107RE,START\nVORI107RE,OK,12.3,Ohm\nVORI107RE,END'
  [5]='OVKQ102RBT,START\nOVKQ102RBT,40mA, 0.35,mA,WIDE,PEAK\nOVKQ102RBT,400A,123.4,A\nOVKQ102RBT,4mA,OL,mA,50/60,RMS\nOVKQ102RBT,END'
  [6]='RAZI108ZA,START\nRAZI108ZA,PASS,230,V\nRAZI108ZA,END'
  [7]='OVKQ110BT,START\nOVKQ110BT,2000, 0742,lx,AUTO-RANGE\nOVKQ110BT,200, -OL- ,lx,\nOVKQ110BT,20,19.99,lx,HOLD\nOVKQ110BT,END'
  [8]='DEDA111ZO,START\nDEDA111ZO,1.0\nDEDA111ZO,END'
  [9]='OVKQ113BT,START\nOVKQ113BT,RCD,PASS\nOVKQ113BT,END'
  [10]='OVKQ112BT,START\nOVKQ112BT,LOOP,PASS\nOVKQ112BT,END'
  [11]='OVKQ101RBT,DCV,,AUTO,-,1.234,V\nOVKQ101RBT,DCV,,AUTO,-,1.234,V\nOVKQ101RBT,START\nOVKQ101RBT,OHM,CONT,AUTO,+, 0.3,kohm\nOVKQ101RBT,OHM,CONT,AUTO,+,OL,Mohm\nOVKQ101RBT,ACV,Duty,AUTO,+,50.0,%\nOVKQ101RBT,END'
  [12]='DUVA108DAV,START\nDUVA108DAV,3P4W,PASS\nDUVA108DAV,END'
  [13]='OVKQ109BT,START\nOVKQ109BT,PHASE,OK\nOVKQ109BT,END'
)

rm -rf corpus/models corpus/link corpus/datafile corpus/settings corpus/sjis corpus/manifest \
  corpus/sheetjson corpus/server corpus/drawing corpus/q112 corpus/q111 corpus/scripts
for m in "${!LINES[@]}"; do
  lines=${LINES[$m]}
  # models: the view switches, then the lines split at LF.
  seed models "model$m-measuring" "$(byte "$m")" '\x05' "$lines"
  seed models "model$m-held" "$(byte "$m")" '\x5a' "$lines"
  # link: after the hand-shake in 16-byte chunks, and into it byte by byte;
  # the lines in CR LF.
  crlf=${lines//\\n/\\r\\n}'\r\n'
  seed link "model$m" "$(byte "$m")" '\x08' "$crlf"
  seed link "model$m-handshake" "$(byte "$m")" '\x01' "$crlf"
done
# Frames of both framings in the stream: replies, an oversized class, NULs.
seed link frames-length '\x05\x08' '\x02007B10B\x03\x02008D1C017\x03\x02' '1000A' '\x00' 'X\x03' 'OVKQ102RBT,40mA, 0.35,mA\r\n'
seed link frames-short '\x04\x08' '\x02Z18B\x03\x02B174\x03' 'VORI107RE,OK\r\n\x02\x02\x03\r\r\n'
seed link sjis-line '\x0b\x08' 'OVKQ101RBT,DCV,,AUTO,+,\x81\x7c1.0,V\r\n\x82\xa0\r\n'

# Data files: a model's file with comment and records, a body of blocks, a drawing.
seed datafile q106 '\x01\x00' 'OVKQ106BT,2310452,C4:7F:51:00:00:01\r\nFileComment,site A\r\nNo,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,AC/DC\r\n1,2024/03/05,07:08:09,EARTH,12.34,\xce\xa9,35.5,139.25,,,2310452,\r\n2,2024/03/05,07:08:10,VOLT,12.3,V,35.5,139.25,c1,c2,2310452,AC\r\n'
seed datafile q112-blocks '\x0a\x00' 'OVKQ112BT,1,AA\r\nFileComment,\r\n\r\nNo.,Date,Time,Latitude,Longitude,Comment1,Comment2,SerialNo,Function,Status\r\n1,2024/03/05,07:08:09,35.5,139.25,,,1,LOOP,PASS\r\n2,2024/03/05,07:08:10,35.5,139.25,,,1,RCD,FAIL\r\n'
seed datafile drawing '\x05\x01' 'OVKQ102RBT,2310452,C4\r\nFileComment,floor 2\r\nNo,Model,Date,Time,Function,Value,Unit,Latitude,Longitude,Comment1,Comment2,SerialNo,\r\n'"'"'1-1,OVKQ102RBT,2024/03/05,07:08:09,40mA,0.35,mA,35.5,139.25,,,2310452\r\n'"'"'1-2,OVKQ102RBT,2024/03/05,07:08:11,40mA,0.36,mA,-,-,,,2310452\r\n'
seed datafile json-comment '\x03\x01' 'OVKQ104BT,1,2\r\n[{"fileComment":"room 3","originalImage":"a.png"}]\r\n1,x\r\n'

# Settings files.
seed settings plain 'meterapp-settings 1\nsheet.auto 1\nlanguage ja\nlimit.upper 1.5e3\nflag true\n'
seed settings escaped 'meterapp-settings 1\r\nname %E3%81%82%20b\r\n%25key %00%FF\r\nbroken %4\n'

# Shift-JIS: ASCII, kana, kanji, half-width kana, NEC and IBM extensions, a cut-off pair.
seed sjis ascii 'OVKQ104BT,500V,12.5,MOhm'
seed sjis kanji '\x93\xfa\x96\x7b\x8c\xea\x82\xa0\x83\x41\xb1\xb2'
seed sjis extensions '\x87\x40\x87\x90\xed\x40\xfa\x40\x81\x60'
seed sjis cut '\x82\xa0\x82'

# Manifest: the head of the app's own manifest (settings and colours) with
# each following block of it.
head=$(sed -n '1,25p' ../assets/manifest.txt)
mkdir -p corpus/manifest
awk -v RS= -v head="$head" 'NR > 4 && NR % 9 == 0 {
  file = "corpus/manifest/block" ++n; printf "%s\n\n%s\n", head, $0 > file; close(file) }' ../assets/manifest.txt

# Report layout and contents (NUL between them; the last byte picks preview).
seed sheetjson one-sheet '[{"version":"1.1.0","name":"Sheet1","rows":[{"height":20.0},{"height":-1}],"cols":[{"width":64.03},{"width":0}],"styles":[{"r":1,"c":1,"fontSize":11.0,"horizontalAlignment":"center","bottomBorder":{"style":"thin"},"text":"Title","rotation":0,"shrink":false,"wrap":false},{"r":2,"c":2,"fontSize":11.0,"text":"\xe2\x98\x90"},{"r":3,"c":1,"diagonalUpBorder":{"style":"thin"},"leftBorder":{"style":"medium","rgb":"FF0000"}}],"merges":[{"ref":"A1:C1"}]}]' '\x00' '[{"styles":[{"r":2,"c":2,"text":"\xe2\x98\x91"},{"r":4,"c":3,"text":"12.5"},{"r":5,"c":1,"text":"=SUM(A1)"}]}]' '\x00'
seed sheetjson two-sheets-preview '[{"name":"A","styles":[{"r":1,"c":1,"text":"x"}],"merges":[{"ref":"B2:D4"}]},{"name":"B","styles":[{"r":300,"c":2,"text":"far"}]}]' '\x00' '[{"styles":[{"r":3,"c":3,"text":"in"}]},{"styles":[{"r":1,"c":1,"text":"y"}]}]' '\x01'

# HTTP requests ({HOST} becomes the server's own address).
seed server get-templates 'GET /api/v1/getTemplates HTTP/1.1\r\nHost: {HOST}\r\nConnection: close\r\n\r\n'
seed server get-layout 'GET /api/v1/getTemplateLayout?template_seq=1 HTTP/1.1\r\nHost: {HOST}\r\n\r\n'
seed server get-contents 'GET /api/v1/getReportContents?report_seq=1 HTTP/1.1\r\nHost: {HOST}\r\n\r\nGET /api/v1/getTemplateXlsx?template_seq=2 HTTP/1.1\r\nHost: {HOST}\r\n\r\n'
seed server create-report 'POST /api/v1/createReport HTTP/1.1\r\nHost: {HOST}\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 14\r\n\r\ntemplate_seq=1'
seed server export-upload 'POST /api/v1/exportXlsx HTTP/1.1\r\nHost: {HOST}\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 197\r\n\r\n--XyZ\r\nContent-Disposition: form-data; name="report_seq"\r\n\r\n1\r\n--XyZ\r\nContent-Disposition: form-data; name="xlsx"; filename="r.xlsx"\r\nContent-Type: application/octet-stream\r\n\r\nPK\x03\x04not a zip\r\n--XyZ--\r\n'
seed server create-template 'POST /api/v1/createTemplate HTTP/1.1\r\nHost: {HOST}\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 161\r\n\r\n--b\r\nContent-Disposition: form-data; name="template_name"\r\n\r\nt.xlsx\r\n--b\r\nContent-Disposition: form-data; name="xlsx"\r\n\r\nUEsDBA==\r\n--b\r\nContent-Disposition: form-data; name="colWidth"\r\n\r\n8\r\n--b--\r\n'
seed server foreign-host 'POST /api/v1/deleteReport HTTP/1.1\r\nHost: example.com\r\nOrigin: http://example.com\r\nContent-Length: 12\r\n\r\nreport_seq=1'

# Drawing files: byte 0 even the drawing file, odd the editor file.
seed drawing boxes '\x00' '[{"editedImage":"","editedImage.scale":1.0,"meas":[{"x":125.5,"y":250,"z":1,"width":80,"height":32,"no":-1,"text":"12V","fontSize":14,"fontColor":{"r":230,"g":0,"b":18},"type":5}]},{"editedImage":"","editedImage.scale":0.125,"meas":[]}]'
seed drawing editor '\x01' '[{"fileComment":"one","originalImage":"","meas":[{"x":1,"y":2,"z":2.0,"width":3.7,"height":4,"fontSize":14,"fontColor":{"r":257,"g":-1,"b":18}}],"text":[{"x":5,"y":6,"z":1,"width":50,"height":20,"text":"note","fontSize":12,"fontColor":{"r":0,"g":0,"b":0}}],"stamp":[],"textStamp":[],"shape":[{"x":0,"y":0,"z":1,"width":10,"height":10,"type":"line"}],"freehandImageData":"","freehand":[]},{"fileComment":"two"}]'

# Q112: byte 0 picks the format (bit 0) and a settings read first (bit 1);
# 0x1E between sections: memory records, or 0x01 CODE-INDEX DATA for a setting.
q112mem=',1,0,0,01,20260315,100100,5,00,0.25,,,,,,,,,,,,,,,\x1e,2,0,0,01,20260315,100200,6,05,550,,552,,1.00,1.20,,,,,,,,,,\x1e,3,0,0,01,20260315,100300,7,00,230,229,1,50.0,,,,,,,,,,,,'
seed q112 csv '\x00' "$q112mem"
seed q112 mrv2-after-read '\x03' "$q112mem" '\x1e\x01\x00' '02000'
seed q112 broken-record '\x00' ',4,0,0,01,2026031' '\x1e' ',5,0,0,01,20260315,101500,9,00,12.5\r\n,6'

# Q111: byte 0: chunk size, late arming, the simulator on the other end (0x10).
seed q111 simulator '\x10'
seed q111 simulator-late '\x1b' '\x02007B10B\x03'
seed q111 silent '\x04' '\x02007B10B\x03\x02008BA0\x03'

# Scripts: byte 0 even a touch script, odd a line script.
seed scripts touch '\x00' '# a session\ntap 10 20\ndrag 1 2 300 400 5\npinch 100 100 10 200 4\ntype abc\ndelete 2\nclear\nreturn\nwait 0.5\npause 0.1\nscreenshot a.png\npick b.xlsx\nbackground\nforeground\nrotate\nquit\n'
seed scripts lines '\x01' 'line OVKQ104BT,START\nwait 0.5\nline OVKQ104BT,500V,01,02,12.5,MOhm\ndrop 1\ndrop\nstall 0.2\ngarbage 02 03 ff\nlongline 300\nfault noanswer BA\nfault clear\n'
