#pragma once
// Sets the member cards' entries of the menus and the card services of the bill forms.
void InstallMembers();
