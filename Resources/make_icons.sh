#!/bin/sh
# Writes the application's simple vector icons and the resource list.
# Run from this folder after adding a name; the output is committed.
set -e
out=images
mkdir -p "$out"

svg() { # name width height body
  printf '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">%s</svg>\n' \
    "$2" "$3" "$2" "$3" "$4" > "$out/$1.svg"
}
# A round badge with a letter, for the many small icons.
badge() { # name size colour letter
  r=$(( $2 / 2 ))
  svg "$1" "$2" "$2" "<circle cx=\"$r\" cy=\"$r\" r=\"$(( r - 1 ))\" fill=\"$3\"/><text x=\"$r\" y=\"$(( r + r / 2 ))\" font-family=\"sans-serif\" font-size=\"$r\" font-weight=\"bold\" fill=\"#fff\" text-anchor=\"middle\">$4</text>"
}

svg icon_fanhui 12 21 '<path d="M10 2 L2 10.5 L10 19" fill="none" stroke="#333" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>'
svg icon_jiazai_logo 90 90 '<circle cx="45" cy="45" r="40" fill="#dde3ea"/><path d="M28 50 a17 17 0 1 1 34 0" fill="none" stroke="#9aa7b5" stroke-width="6" stroke-linecap="round"/><circle cx="45" cy="58" r="5" fill="#9aa7b5"/>'
svg btn_new_request 110 34 '<rect x="1" y="1" width="108" height="32" rx="16" fill="#fff" stroke="#0c83d4" stroke-width="1.5"/>'
svg reloadError 128 128 '<circle cx="64" cy="64" r="56" fill="#f0f2f5"/><path d="M40 70 a24 24 0 1 1 48 0" fill="none" stroke="#b6b6b6" stroke-width="7" stroke-linecap="round"/><path d="M80 58 l10 12 l10 -12" fill="none" stroke="#b6b6b6" stroke-width="6" stroke-linecap="round"/>'
svg Launch_Donw_Image 400 20 '<rect width="400" height="20" rx="10" fill="#e8eef5"/><text x="200" y="15" font-family="sans-serif" font-size="13" fill="#7b8794" text-anchor="middle">Quiv</text>'
svg icon_no_message 100 100 '<rect x="15" y="25" width="70" height="50" rx="6" fill="#e5e5e5"/><path d="M15 30 L50 55 L85 30" fill="none" stroke="#c8c8c8" stroke-width="4"/>'
svg icon_list_default 100 100 '<rect x="20" y="20" width="60" height="60" rx="6" fill="#e5e5e5"/><rect x="30" y="33" width="40" height="5" fill="#c8c8c8"/><rect x="30" y="47" width="40" height="5" fill="#c8c8c8"/><rect x="30" y="61" width="25" height="5" fill="#c8c8c8"/>'
# Launch frames, tab images and the tab bar background belong to the shell (Resources/Shell).
for n in ad_default image_default default_img head_img icon_touxiang add_bg; do
  svg "$n" 100 100 '<rect width="100" height="100" fill="#e6e9ed"/><path d="M20 72 L42 48 L58 64 L68 54 L82 72 Z" fill="#c5ccd4"/><circle cx="68" cy="34" r="8" fill="#c5ccd4"/>'
done
# Retry spinner frames: a ring of dots with the bright one moving round.
i=1
while [ $i -le 17 ]; do
  body=''
  k=0
  while [ $k -lt 12 ]; do
    op=$(( (k * 17 / 12 + 17 - i) % 17 ))
    a=$(( k * 30 ))
    body="$body<circle cx=\"20\" cy=\"5\" r=\"3\" fill=\"#9aa7b5\" fill-opacity=\"0.$(( 2 + op * 7 / 17 ))\" transform=\"rotate($a 20 20)\"/>"
    k=$(( k + 1 ))
  done
  svg "bexoAcIndicatoranimation_$i" 40 40 "$body"
  i=$(( i + 1 ))
done
badge icon_share_weixin 50 '#2aae67' W
badge icon_share_wxpyq 50 '#55b837' P
badge icon_share_qq 50 '#3d8fe0' Q
badge icon_share_sina 50 '#e6162d' S
badge icon_share_email 50 '#6f7d8c' M
badge icon_share_fuzhi 50 '#9b9b9b' C
badge icon_share_new 22 '#0c83d4' '+'
for n in icon_add icon_biaoqian icon_closeMagazineList icon_comment_list icon_commit_speical_h icon_commit_speical_n \
         icon_dianzan_h icon_huiye_point icon_left_page icon_list_line icon_menu icon_read_type_jiantou \
         icon_read_type_yuanwen icon_read_type_yuedu icon_select_magzine_h icon_select_magzine_n icon_serch \
         icon_user_follow icon_user_guanzhu icon_v icon_wz_add_star icon_wz_menu_share icon_wz_menu_shouru \
         icon_wz_not_add_star icon_x icon_zhuanfa icon_zhuanfa_h; do
  badge "$n" 22 '#7b8794' "$(echo "$n" | sed 's/^icon_//' | cut -c1 | tr a-z A-Z)"
done
for n in channel_btn channel_close_btn create_huiye_btn dingyue_btn invite_btn yi_dingyue_btn; do
  svg "$n" 60 26 '<rect x="0.5" y="0.5" width="59" height="25" rx="4" fill="#fff" stroke="#0c83d4"/>'
done

{
  echo '<RCC>'
  echo '  <qresource prefix="/images">'
  for f in $(ls "$out" | sort); do
    echo "    <file alias=\"$f\">$out/$f</file>"
  done
  echo '  </qresource>'
  echo '</RCC>'
} > images.qrc
