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
# Share targets: a white glyph on a round coloured badge.
share() { # name colour glyph
  svg "$1" 50 50 "<circle cx=\"25\" cy=\"25\" r=\"24\" fill=\"$2\"/>$3"
}
L='fill="none" stroke="#fff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"'
share icon_share_weixin '#2aae67' '<path d="M15 14 H35 a3 3 0 0 1 3 3 V29 a3 3 0 0 1 -3 3 H24 L17 37 V32 H15 a3 3 0 0 1 -3 -3 V17 a3 3 0 0 1 3 -3 Z" fill="#fff"/><circle cx="19" cy="23" r="1.9" fill="#2aae67"/><circle cx="25" cy="23" r="1.9" fill="#2aae67"/><circle cx="31" cy="23" r="1.9" fill="#2aae67"/>'
share icon_share_wxpyq '#55b837' "<circle cx=\"25\" cy=\"25\" r=\"11\" $L/><path d=\"M25.0 14.0 L29.9 25.9 M34.5 19.5 L26.7 29.7 M34.5 30.5 L21.8 28.8 M25.0 36.0 L20.1 24.1 M15.5 30.5 L23.3 20.3 M15.5 19.5 L28.2 21.2\" $L/>"
share icon_share_qq '#3d8fe0' '<path d="M13 13 H29 a2.5 2.5 0 0 1 2.5 2.5 V24 a2.5 2.5 0 0 1 -2.5 2.5 H20 L15 30.5 V26.5 H13 a2.5 2.5 0 0 1 -2.5 -2.5 V15.5 a2.5 2.5 0 0 1 2.5 -2.5 Z" fill="#fff"/><path d="M34 20 H37 a2.5 2.5 0 0 1 2.5 2.5 V31 a2.5 2.5 0 0 1 -2.5 2.5 H35 V37.5 L30 33.5 H23 a2.5 2.5 0 0 1 -2.5 -2.5 V29.5 H30 a4 4 0 0 0 4 -4 Z" fill="#fff" fill-opacity="0.75"/>'
share icon_share_sina '#e6162d' "<path d=\"M11 25 C16 16.5 34 16.5 39 25 C34 33.5 16 33.5 11 25 Z\" $L/><circle cx=\"25\" cy=\"25\" r=\"4.5\" fill=\"#fff\"/>"
share icon_share_email '#6f7d8c' "<rect x=\"12\" y=\"16\" width=\"26\" height=\"18\" rx=\"2\" $L/><path d=\"M12.5 17 L25 26.5 L37.5 17\" $L/>"
share icon_share_fuzhi '#9b9b9b' "<path d=\"M20 17 V13.5 a1.5 1.5 0 0 1 1.5 -1.5 H34.5 a1.5 1.5 0 0 1 1.5 1.5 V30.5 a1.5 1.5 0 0 1 -1.5 1.5 H31\" $L/><rect x=\"14\" y=\"18\" width=\"17\" height=\"20\" rx=\"1.5\" $L/>"

# Small 22x22 icons: grey for normal, red for active, white where they sit on a coloured button.
G='#7b8794' R='#e4393c' W='#fff'
s() { # colour [width]: a round-capped outline
  echo "fill=\"none\" stroke=\"$1\" stroke-width=\"${2:-1.6}\" stroke-linecap=\"round\" stroke-linejoin=\"round\""
}
forward='<path d="M10 4 H5 a1.5 1.5 0 0 0 -1.5 1.5 V17 a1.5 1.5 0 0 0 1.5 1.5 H16.5 a1.5 1.5 0 0 0 1.5 -1.5 V12" %s/><path d="M9.5 12.5 L18.5 3.5 M13 3.5 H18.5 V9" %s/>'
svg icon_zhuanfa 22 22 "$(printf "$forward" "$(s $G)" "$(s $G)")"
svg icon_zhuanfa_h 22 22 "$(printf "$forward" "$(s $R)" "$(s $R)")"
svg icon_comment_list 22 22 "<path d=\"M4 3.5 H18 a1.5 1.5 0 0 1 1.5 1.5 V14 a1.5 1.5 0 0 1 -1.5 1.5 H10.5 L6.5 19 V15.5 H4 a1.5 1.5 0 0 1 -1.5 -1.5 V5 a1.5 1.5 0 0 1 1.5 -1.5 Z\" $(s $G)/><path d=\"M6.5 8 H15.5 M6.5 11.5 H12.5\" $(s $G)/>"
upload='<path d="M8 9 H5.5 V19 H16.5 V9 H14" %s/><path d="M11 14 V2.8 M7.2 6.6 L11 2.8 L14.8 6.6" %s/>'
svg icon_share_new 22 22 "$(printf "$upload" "$(s $G)" "$(s $G)")"
svg icon_wz_menu_share 22 22 "$(printf "$upload" "$(s $W 1.8)" "$(s $W 1.8)")"
svg icon_wz_menu_shouru 22 22 "<path d=\"M3 12 V18 a1 1 0 0 0 1 1 H18 a1 1 0 0 0 1 -1 V12 H14 L13 14.5 H9 L8 12 Z\" $(s $W 1.8)/><path d=\"M11 3 V9.5 M7.8 6.2 H14.2\" $(s $W 1.8)/>"
star='M11.0 2.3 L13.4 8.6 L20.0 8.9 L14.8 13.0 L16.6 19.5 L11.0 15.8 L5.4 19.5 L7.2 13.0 L2.0 8.9 L8.6 8.6 Z'
svg icon_wz_add_star 22 22 "<path d=\"$star\" fill=\"$W\" stroke=\"$W\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"
svg icon_wz_not_add_star 22 22 "<path d=\"$star\" $(s $W)/>"
svg icon_dianzan_h 22 22 "<path d=\"M11 19 C5.5 14.8 2.5 12 2.5 8.2 C2.5 5.6 4.5 3.6 7 3.6 C8.7 3.6 10.2 4.6 11 6 C11.8 4.6 13.3 3.6 15 3.6 C17.5 3.6 19.5 5.6 19.5 8.2 C19.5 12 16.5 14.8 11 19 Z\" fill=\"$R\"/>"
svg icon_biaoqian 22 22 "<path d=\"M3 4 a1 1 0 0 1 1 -1 H11 L19.5 11.5 L11.5 19.5 L3 11 Z\" $(s $G 1.8)/><circle cx=\"7.5\" cy=\"7.5\" r=\"1.7\" fill=\"$G\"/>"
svg icon_serch 22 22 "<circle cx=\"9.5\" cy=\"9.5\" r=\"6\" $(s $G 1.8)/><path d=\"M14 14 L19 19\" $(s $G 2)/>"
svg icon_add 22 22 "<path d=\"M11 3.5 V18.5 M3.5 11 H18.5\" $(s $G 1.8)/>"
svg icon_x 22 22 "<path d=\"M5 5 L17 17 M17 5 L5 17\" $(s '#333' 2)/>"
svg icon_closeMagazineList 22 22 "<path d=\"M4 4 L18 18 M18 4 L4 18\" $(s '#999' 2.6)/>"
svg icon_menu 22 22 "<rect x=\"1\" y=\"6\" width=\"20\" height=\"10\" rx=\"5\" fill=\"#000\" fill-opacity=\"0.35\"/><circle cx=\"6\" cy=\"11\" r=\"1.6\" fill=\"$W\"/><circle cx=\"11\" cy=\"11\" r=\"1.6\" fill=\"$W\"/><circle cx=\"16\" cy=\"11\" r=\"1.6\" fill=\"$W\"/>"
svg icon_select_magzine_h 22 22 "<circle cx=\"11\" cy=\"11\" r=\"10\" fill=\"#ff4646\"/><path d=\"M6 11.3 L9.6 14.8 L16.2 7.6\" $(s $W 2.4)/>"
svg icon_select_magzine_n 22 22 "<circle cx=\"11\" cy=\"11\" r=\"9.6\" fill=\"$W\" stroke=\"#999\" stroke-width=\"1.8\"/>"
# Backgrounds of the follow button; its title is drawn on top.
svg icon_user_guanzhu 22 22 "<rect x=\"0.75\" y=\"0.75\" width=\"20.5\" height=\"20.5\" rx=\"3\" fill=\"$W\" stroke=\"#ff4646\" stroke-width=\"1.5\"/>"
svg icon_user_follow 22 22 "<rect x=\"0.75\" y=\"0.75\" width=\"20.5\" height=\"20.5\" rx=\"3\" fill=\"#ff4646\" stroke=\"#ff4646\" stroke-width=\"1.5\"/>"
svg icon_v 22 22 "<circle cx=\"11\" cy=\"11\" r=\"10\" fill=\"#ff9a1f\" stroke=\"$W\" stroke-width=\"1.5\"/><path d=\"M6.2 7 L11 15.8 L15.8 7\" $(s $W 2.4)/>"
plane='<path d="M2.5 10.5 L19.5 3 L15.5 19 L10.5 14 Z" %s/><path d="M10.5 14 L19.5 3 M10.5 14 V18.5 L13 16.3" %s/>'
svg icon_commit_speical_h 22 22 "$(printf "$plane" "fill=\"$R\" stroke=\"$R\" stroke-width=\"1.4\" stroke-linejoin=\"round\"" "$(s $W 1.2)")"
svg icon_commit_speical_n 22 22 "$(printf "$plane" "$(s $G)" "$(s $G)")"
svg icon_huiye_point 22 22 "<circle cx=\"11\" cy=\"11\" r=\"4\" fill=\"#ff4646\"/>"
svg icon_left_page 22 22 "<path d=\"M16 2 L6 11 L16 20\" $(s '#999' 2.6)/>"
svg icon_list_line 22 22 "<rect x=\"0\" y=\"21\" width=\"22\" height=\"1\" fill=\"#e5e5e5\"/>"
# Reading-mode switch: floats over the page, so a dark disc with a white glyph.
disc='<circle cx="11" cy="11" r="10.5" fill="#000" fill-opacity="0.45"/>'
svg icon_read_type_yuedu 22 22 "$disc<path d=\"M11 7 C9.5 6 7.5 5.7 5 6 V15.5 C7.5 15.2 9.5 15.5 11 16.5 C12.5 15.5 14.5 15.2 17 15.5 V6 C14.5 5.7 12.5 6 11 7 Z M11 7 V16.5\" $(s $W 1.3)/>"
svg icon_read_type_yuanwen 22 22 "$disc<path d=\"M7 4.8 H12.5 L15.5 7.8 V17.2 H7 Z M12.5 4.8 V7.8 H15.5 M9 11 H13.5 M9 13.8 H13.5\" $(s $W 1.3)/>"
svg icon_read_type_jiantou 22 22 "$disc<path d=\"M13 6.5 L8.5 11 L13 15.5\" $(s $W 2)/>"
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
