#!/bin/sh
# Builds resources/Docs/Kelvarine_Velloro_Synth.pdf, the one-page guide that "Help and Options"
# opens, from Kelvarine_Velloro_Synth.html and guide.css beside this script. The text is set in
# the embedded Arvin and Cibreo fonts (resources/fonts), which the PDF carries as subsets.
#
# Needs Debian's weasyprint (apt-get install weasyprint); the build does not, since the PDF is
# committed. Run after editing the guide:  tools/help-pdf/make_help_pdf.sh [output.pdf]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../resources/Docs/Kelvarine_Velloro_Synth.pdf"}
mkdir -p "$(dirname "$out")"
# fontconfig sees only the project's fonts, so nothing else can stand in for a missing glyph
conf=$(mktemp -d)
trap 'rm -rf "$conf"' EXIT
cat > "$conf/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$here/../../resources/fonts</dir><cachedir>$conf/cache</cachedir></fontconfig>
CONF
# dated by the guide's last commit, so an unchanged source gives the same file
stamp=$(git -C "$here" log -1 --format=%ct -- . 2>/dev/null || true)
FONTCONFIG_FILE="$conf/fonts.conf" SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-${stamp:-$(date +%s)}} \
  weasyprint --quiet --base-url "$here/" "$here/Kelvarine_Velloro_Synth.html" "$out"
echo "$out"
